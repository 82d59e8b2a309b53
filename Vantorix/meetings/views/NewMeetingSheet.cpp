#include "meetings/views/NewMeetingSheet.h"

#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "meetings/views/UpcomingMeetingRow.h"
#include "settings/views/DesktopPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *sheetButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumHeight(38);
    return b;
}

} // namespace

NewMeetingSheet::NewMeetingSheet(const MeetingsViewServices &services, const QString &askedCall, QWidget *parent)
    : QDialog(parent), m_s(services),
      m_model({services.store, services.clipboardText, services.openUrl, services.webOrigin}, askedCall, this)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("New meeting"));
    setFixedWidth(460);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->addWidget(meetingwidgets::text(QStringLiteral("New meeting"), 16, QFont::DemiBold, false, this, false));
    titles->addWidget(meetingwidgets::text(QStringLiteral("The notetaker joins the call and writes the notes."), 12,
                                           QFont::Normal, true, this));
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(header);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    m_link = new QLineEdit(this);
    m_link->setObjectName(QStringLiteral("meeting-link-field"));
    m_link->setPlaceholderText(QStringLiteral("Paste the meeting link"));
    m_link->setAccessibleName(QStringLiteral("Paste the meeting link"));
    m_link->setMinimumHeight(40);
    column->addWidget(m_link);
    m_hint = meetingwidgets::text(QString(), 12, QFont::Normal, true, this);
    m_hint->setObjectName(QStringLiteral("meeting-link-hint"));
    column->addWidget(m_hint);
    m_notice = new MeetingNoticeRow(services.openUrl, this);
    column->addWidget(m_notice);
    m_send = sheetButton(QStringLiteral("Send notetaker"), QStringLiteral("send-notetaker-button"), this);
    m_send->setDefault(true);
    column->addWidget(m_send);
    m_record = sheetButton(QStringLiteral("Record on this computer"), QStringLiteral("record-here-button"), this);
    m_record->setAutoDefault(false);
    m_record->setToolTip(
        QStringLiteral("Record the call\u2019s sound and your microphone here, with no notetaker joining"));
    column->addWidget(m_record);
    column->addWidget(meetingwidgets::text(
        QStringLiteral("Vantorix doesn\u2019t tell the others the call is recorded. Let them know."), 11, QFont::Normal,
        true, this));
    m_calendar = new QWidget(this);
    m_calendar->setObjectName(QStringLiteral("meeting-calendar"));
    m_calendarLayout = new QVBoxLayout(m_calendar);
    m_calendarLayout->setContentsMargins(0, 4, 0, 0);
    m_calendarLayout->setSpacing(0);
    column->addWidget(m_calendar);

    connect(m_link, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setLink(text); });
    connect(m_send, &QPushButton::clicked, &m_model, &NewMeetingSheetModel::send);
    connect(m_record, &QPushButton::clicked, &m_model, &NewMeetingSheetModel::toggleRecording);
    connect(m_notice, &MeetingNoticeRow::dismissed, &m_model, &NewMeetingSheetModel::dismissNotice);
    connect(&m_model, &NewMeetingSheetModel::changed, this, &NewMeetingSheet::refresh);
    connect(&m_model, &NewMeetingSheetModel::dismissRequested, this, &QDialog::accept);
    refresh();
}

void NewMeetingSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_model.appear();
    QTimer::singleShot(0, m_link, [field = m_link] { field->setFocus(); });
}

void NewMeetingSheet::refresh()
{
    if (m_link->text() != m_model.link())
        m_link->setText(m_model.link());
    m_hint->setText(m_model.linkHint());
    m_notice->setNotice(m_s.store.notice());
    m_send->setEnabled(m_model.canSend());
    m_send->setText(m_model.isSending() ? QStringLiteral("Sending\u2026") : QStringLiteral("Send notetaker"));
    m_record->setText(m_model.recordButtonText());
    rebuildCalendar();
}

void NewMeetingSheet::fitToContent()
{
    if (QLayout *column = layout())
        column->activate();
    const int wanted = sizeHint().height();
    if (height() != wanted)
        resize(width(), wanted);
}

void NewMeetingSheet::rebuildCalendar()
{
    const auto form = m_model.calendarForm();
    const QList<VantorixUpcomingMeeting> rows = m_model.rows();
    if (int(form) == m_shownForm && rows == m_shownRows)
        return;
    m_shownForm = int(form);
    m_shownRows = rows;
    while (QLayoutItem *item = m_calendarLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_calendar->setVisible(form != NewMeetingSheetModel::CalendarForm::Nothing);
    // The sheet takes the height of what it now holds (the rows arrive after it opened).
    QTimer::singleShot(0, this, [this] { fitToContent(); });
    if (form == NewMeetingSheetModel::CalendarForm::Connect) {
        auto *line = new QWidget(m_calendar);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(meetingwidgets::text(QStringLiteral("Connect a calendar to pick a meeting here."), 12,
                                          QFont::Normal, true, line));
        auto *connectButton = new QPushButton(QStringLiteral("Connect"), line);
        connectButton->setObjectName(QStringLiteral("connect-calendar-button"));
        connectButton->setAutoDefault(false);
        h->addWidget(connectButton);
        connect(connectButton, &QPushButton::clicked, &m_model, &NewMeetingSheetModel::openCalendarIntegrations);
        m_calendarLayout->addWidget(line);
        return;
    }
    if (form != NewMeetingSheetModel::CalendarForm::Rows)
        return;
    m_calendarLayout->addWidget(
        meetingwidgets::text(QStringLiteral("From your calendar"), 12, QFont::Normal, true, m_calendar));
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto *divider = new QFrame(m_calendar);
            divider->setFrameShape(QFrame::HLine);
            m_calendarLayout->addWidget(divider);
        }
        m_calendarLayout->addWidget(new UpcomingMeetingRow(m_s, rows.at(i), m_calendar));
    }
}

#include "moc_NewMeetingSheet.cpp"
