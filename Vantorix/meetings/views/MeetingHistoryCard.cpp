#include "meetings/views/MeetingHistoryCard.h"

#include "foundation/OutsideText.h"

#include "foundation/DetachedTask.h"
#include "meetings/core/MeetingLabels.h"
#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

MeetingHistoryCard::MeetingHistoryCard(const MeetingsViewServices &services, const VantorixMeeting &meeting,
                                       QWidget *parent)
    : QWidget(parent), m_s(services), m_meeting(meeting)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    m_date = meetingwidgets::text(QString(), 12, QFont::Medium, true, this, false);
    m_date->setObjectName(QStringLiteral("meeting-card-date"));
    header->addWidget(m_date);
    header->addStretch(1);
    m_duration = meetingwidgets::text(QString(), 11, QFont::Normal, true, this, false);
    header->addWidget(m_duration);
    m_status = new MeetingStatusLabel(this);
    m_status->setObjectName(QStringLiteral("meeting-card-status"));
    header->addWidget(m_status);
    column->addLayout(header);
    m_title = meetingwidgets::line(QString(), 15, QFont::DemiBold, false, this);
    m_title->setObjectName(QStringLiteral("meeting-card-title"));
    column->addWidget(m_title);
    m_subtitle = meetingwidgets::text(QString(), 14, QFont::Normal, false, this);
    m_subtitle->setMaximumHeight(m_subtitle->fontMetrics().lineSpacing() * 3 + 2);
    column->addWidget(m_subtitle);
    m_steps = meetingwidgets::text(QString(), 11, QFont::Normal, true, this, false);
    column->addWidget(m_steps);
    m_stop = new QPushButton(this);
    m_stop->setObjectName(QStringLiteral("meeting-card-stop"));
    column->addWidget(m_stop, 0, Qt::AlignLeft);
    connect(m_stop, &QPushButton::clicked, this, [this] {
        MeetingsStore &store = m_s.store;
        if (meetingrules::isRecordingHere(m_meeting, store.callRecordings().session())) {
            store.callRecordings().stop();
            return;
        }
        startDetached(store.stop(m_meeting), QStringLiteral("[MeetingHistoryCard] stop"));
    });
    connect(&m_s.store, &MeetingsStore::changed, this, &MeetingHistoryCard::refresh);
    refresh();
}

void MeetingHistoryCard::setMeeting(const VantorixMeeting &meeting)
{
    m_meeting = meeting;
    refresh();
}

void MeetingHistoryCard::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    refresh();
    update();
}

void MeetingHistoryCard::refresh()
{
    const auto session = m_s.store.callRecordings().session();
    const bool here = meetingrules::isRecordingHere(m_meeting, session);
    m_date->setText(meetingrules::cardDateLine(m_meeting, m_s.labels()));
    const auto length = meetinglabels::formatMeetingDuration(m_meeting.duration_seconds);
    m_duration->setText(length ? QStringLiteral("\u25f7 ") + *length : QString());
    m_duration->setVisible(length.has_value());
    m_status->setAppearance(meetingrules::statusAppearance(m_meeting, session));
    m_status->setVisible(m_meeting.status != QLatin1String("done"));
    m_title->setText(m_meeting.displayTitle());
    setAccessibleName(outsidetext::accessibleText(m_meeting.displayTitle()));
    const auto subtitle = meetingrules::cardSubtitle(m_meeting, here);
    m_subtitle->setText(outsidetext::wrappable(subtitle.value_or(QString()), outsidetext::kLineCharacters));
    m_subtitle->setVisible(subtitle.has_value());
    QPalette pal = palette();
    const bool hasSummary = m_meeting.summary && !m_meeting.summary->isEmpty();
    pal.setColor(QPalette::WindowText, hasSummary ? desktoppalette::primary(pal) : desktoppalette::secondary(pal));
    m_subtitle->setPalette(pal);
    const auto steps = meetingrules::nextStepsLabel(m_meeting.next_steps.size());
    m_steps->setText(steps ? QStringLiteral("\u2611 ") + *steps : QString());
    m_steps->setVisible(steps.has_value());
    const auto stop = meetingrules::cardStopTitle(m_meeting, here);
    m_stop->setText(stop.value_or(QString()));
    m_stop->setVisible(m_hovered && stop.has_value());
    m_stop->setEnabled(!m_s.store.isBusy(m_meeting.id));
}

void MeetingHistoryCard::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void MeetingHistoryCard::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void MeetingHistoryCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested(m_meeting);
    QWidget::mouseReleaseEvent(event);
}

void MeetingHistoryCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, palette().color(QPalette::Base));
    const QColor outline = m_hovered ? desktoppalette::withAlpha(desktoppalette::adaptiveAccent(palette()), 0.3)
                                     : desktoppalette::primary(palette(), 0.1);
    p.setPen(QPen(outline, 1));
    p.drawPath(shape);
}

#include "moc_MeetingHistoryCard.cpp"
