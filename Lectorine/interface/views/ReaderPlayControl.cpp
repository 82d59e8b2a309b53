#include "Lectorine/interface/views/ReaderPlayControl.h"

#include <QPainter>
#include <QPainterPath>

ReaderPlayControl::ReaderPlayControl(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(28, 28);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_spin.setInterval(60);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        m_turn = (m_turn + 30) % 360;
        update();
    });
}

void ReaderPlayControl::show(double progress, bool reading, bool paused, bool starting)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    m_reading = reading;
    m_paused = paused;
    m_starting = starting;
    if (starting && !m_spin.isActive())
        m_spin.start();
    else if (!starting)
        m_spin.stop();
    setEnabled(reading);
    setToolTip(!reading || paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    update();
}

void ReaderPlayControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(QColor(255, 255, 255, 46), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    if (m_starting) {
        // A quarter arc that turns.
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, -m_turn * 16, 90 * 16);
        return;
    }
    if (m_progress > 0) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(ring, 90 * 16, -int(m_progress * 360 * 16));
    }
    p.setOpacity(m_reading ? 1.0 : 0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPointF c = QRectF(rect()).center();
    if (!m_reading || m_paused) {
        QPainterPath play;
        play.moveTo(c + QPointF(-3, -5));
        play.lineTo(c + QPointF(5, 0));
        play.lineTo(c + QPointF(-3, 5));
        play.closeSubpath();
        p.drawPath(play);
    } else {
        p.drawRect(QRectF(c.x() - 4, c.y() - 5, 3, 10));
        p.drawRect(QRectF(c.x() + 1, c.y() - 5, 3, 10));
    }
}

#include "moc_ReaderPlayControl.cpp"
