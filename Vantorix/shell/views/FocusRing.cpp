#include "shell/views/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kGap = 1; // between the control and the ring
}

FocusRing::FocusRing(QWidget *host) : QWidget(host)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

void FocusRing::follow(QWidget *now)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = nullptr;
    QWidget *host = parentWidget();
    // Qt marks the window once its focus moved by Tab, Shift+Tab or a shortcut.
    if (!now || now == this || !host->isAncestorOf(now) || !now->window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        hide();
        return;
    }
    m_target = now;
    m_target->installEventFilter(this);
    place();
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    const int grow = kGap + kWidth;
    const QRect area(m_target->mapTo(parentWidget(), QPoint(0, 0)), m_target->size());
    setGeometry(area.adjusted(-grow, -grow, grow, grow));
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band = QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
    p.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), kWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(band, 5, 5);
}

#include "moc_FocusRing.cpp"
