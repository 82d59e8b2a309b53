#include "account/views/LoginCodeBoxes.h"

#include "account/views/GlassStyle.h"

#include <QDateTime>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>

LoginCodeBoxes::LoginCodeBoxes(double boxHeight, QWidget *parent) : QWidget(parent), m_boxHeight(boxHeight)
{
    setFixedHeight(int(boxHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
}

void LoginCodeBoxes::setCode(const QString &code)
{
    m_code = code;
    update();
}

void LoginCodeBoxes::setCodeFocused(bool focused)
{
    m_focused = focused;
    update();
}

void LoginCodeBoxes::setCaretOpacity(double opacity)
{
    m_caret = opacity;
    update();
}

void LoginCodeBoxes::setCaretAnimated(bool animated)
{
    if (animated && !m_timer) {
        m_started = QDateTime::currentMSecsSinceEpoch();
        m_timer = startTimer(33);
    } else if (!animated && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void LoginCodeBoxes::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer)
        return;
    // Ease in and out over 0.55 s, reversing: fades out and in.
    const double t = std::fmod(double(QDateTime::currentMSecsSinceEpoch() - m_started) / 550.0, 2.0);
    const double s = t < 1 ? t : 2 - t;
    m_caret = 1 - (0.5 - 0.5 * std::cos(M_PI * s));
    update();
}

int LoginCodeBoxes::activeBox(const QString &code, bool focused)
{
    return focused ? std::min(int(code.size()), 5) : -1;
}

void LoginCodeBoxes::mousePressEvent(QMouseEvent *)
{
    Q_EMIT clicked();
}

void LoginCodeBoxes::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double spacing = 8;
    const double w = (width() - 5 * spacing) / 6.0;
    const int active = activeBox(m_code, m_focused);
    QFont f = font();
    f.setPixelSize(int(m_boxHeight * 4 / 9));
    f.setWeight(QFont::DemiBold);
    f.setStyleHint(QFont::Monospace);
    p.setFont(f);
    for (int i = 0; i < 6; ++i) {
        const QRectF box(i * (w + spacing) + 0.5, 0.5, w - 1, m_boxHeight - 1);
        const bool filled = i < m_code.size();
        p.fillPath(glass::rounded(box, 12), glass::white(filled ? 0.16 : 0.10));
        p.setPen(QPen(glass::white(0.32), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(glass::rounded(box, 12));
        if (i == active) {
            p.setPen(QPen(glass::white(0.95), 2));
            p.drawPath(glass::rounded(box.adjusted(1, 1, -1, -1), 11));
        }
        if (filled) {
            p.setPen(Qt::white);
            p.drawText(box, Qt::AlignCenter, m_code.mid(i, 1));
        } else if (i == active) {
            const double h = m_boxHeight * 4 / 9;
            p.setPen(Qt::NoPen);
            p.setBrush(glass::white(m_caret));
            p.drawRoundedRect(QRectF(box.center().x() - 1, box.center().y() - h / 2, 2, h), 1, 1);
        }
    }
}

#include "moc_LoginCodeBoxes.cpp"
