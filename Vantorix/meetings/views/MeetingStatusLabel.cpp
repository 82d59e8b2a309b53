#include "meetings/views/MeetingStatusLabel.h"

#include "meetings/views/MeetingWidgets.h"

#include <QPainter>
#include <QTimerEvent>

MeetingStatusLabel::MeetingStatusLabel(QWidget *parent) : QWidget(parent)
{
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Medium);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MeetingStatusLabel::setAppearance(const meetingrules::StatusAppearance &appearance)
{
    if (appearance == m_appearance)
        return;
    m_appearance = appearance;
    setAccessibleName(appearance.text);
    // Only a transcribing meeting ticks (its spinner), only while shown.
    if (appearance.symbol.isEmpty() && !m_spinTimer)
        m_spinTimer = startTimer(80);
    else if (!appearance.symbol.isEmpty() && m_spinTimer) {
        killTimer(m_spinTimer);
        m_spinTimer = 0;
    }
    updateGeometry();
    update();
}

QSize MeetingStatusLabel::sizeHint() const
{
    return {12 + 5 + fontMetrics().horizontalAdvance(m_appearance.text) + 2, std::max(14, fontMetrics().height())};
}

void MeetingStatusLabel::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_spinTimer || !isVisible())
        return;
    m_angle = (m_angle + 30) % 360;
    update();
}

void MeetingStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = meetingwidgets::statusColour(m_appearance.colour, palette());
    const QRectF box(0, (height() - 12) / 2.0, 12, 12);
    if (m_appearance.symbol.isEmpty()) {
        QPen pen(colour, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawArc(box.adjusted(1.5, 1.5, -1.5, -1.5), -m_angle * 16, 270 * 16);
    } else {
        meetingwidgets::paintSymbol(p, box, m_appearance.symbol, colour);
    }
    p.setPen(colour);
    p.drawText(QRectF(17, 0, width() - 17, height()), Qt::AlignVCenter | Qt::AlignLeft, m_appearance.text);
}

#include "moc_MeetingStatusLabel.cpp"
