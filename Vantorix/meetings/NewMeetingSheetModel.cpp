#include "meetings/NewMeetingSheetModel.h"

#include "foundation/DetachedTask.h"
#include "meetings/core/MeetingLabels.h"
#include "meetings/core/MeetingsStore.h"

#include <QPointer>

NewMeetingSheetModel::NewMeetingSheetModel(Services services, QString askedCall, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_askedCall(std::move(askedCall))
{
    connect(&m_s.store, &MeetingsStore::changed, this, &NewMeetingSheetModel::changed);
}

void NewMeetingSheetModel::setLink(const QString &link)
{
    if (m_link == link)
        return;
    m_link = link;
    Q_EMIT changed();
}

bool NewMeetingSheetModel::isSending() const
{
    return m_s.store.isBusy(MeetingsStore::kLinkKey);
}

bool NewMeetingSheetModel::canSend() const
{
    return !m_link.trimmed().isEmpty() && !isSending();
}

QString NewMeetingSheetModel::linkHint() const
{
    if (m_askedCall == QLatin1String("Zoom"))
        return QStringLiteral(
            "Paste your Zoom call's invite link. In Zoom, open Meeting information and copy the link.");
    if (!m_askedCall.isEmpty())
        return QStringLiteral("Paste your ") + m_askedCall + QStringLiteral(" call's invite link.");
    if (m_prefilled && *m_prefilled == m_link.trimmed())
        return QStringLiteral("From your clipboard.");
    return QStringLiteral("Google Meet, Zoom, Teams or Webex.");
}

NewMeetingSheetModel::CalendarForm NewMeetingSheetModel::calendarForm() const
{
    if (!m_s.store.upcoming().isEmpty())
        return CalendarForm::Rows;
    const auto &calendars = m_s.store.calendars();
    if (calendars && !calendars->google && !calendars->outlook)
        return CalendarForm::Connect;
    return CalendarForm::Nothing;
}

QList<VantorixUpcomingMeeting> NewMeetingSheetModel::rows() const
{
    return m_s.store.upcoming().mid(0, kMaxRows);
}

bool NewMeetingSheetModel::isRecording() const
{
    return m_s.store.callRecordings().isRecording();
}

QString NewMeetingSheetModel::recordButtonText() const
{
    const auto session = m_s.store.callRecordings().session();
    if (!session)
        return QStringLiteral("Record on this computer");
    return QStringLiteral("Stop recording \u00b7 ") + meetinglabels::formatCallDuration(session->seconds);
}

void NewMeetingSheetModel::appear()
{
    m_s.store.setNotice(std::nullopt);
    if (m_askedCall.isEmpty() && m_s.clipboardText) {
        const std::optional<QString> text = m_s.clipboardText();
        if (text) {
            if (const auto link = m_s.store.callRecordings().detectLink(*text)) {
                m_link = *link;
                m_prefilled = *link;
            }
        }
    }
    Q_EMIT changed();
    startDetached(m_s.store.refreshUpcoming(), QStringLiteral("[NewMeetingSheetModel] calendar"));
}

void NewMeetingSheetModel::send()
{
    if (!canSend())
        return;
    const QString link = m_link.trimmed();
    QPointer<NewMeetingSheetModel> self(this);
    startDetached(
        [](QPointer<NewMeetingSheetModel> model, MeetingsStore *store, QString sent) -> QCoro::Task<void> {
            const bool ok = co_await store->sendNotetaker(sent);
            if (ok && model)
                Q_EMIT model->dismissRequested();
        }(self, &m_s.store, link),
        QStringLiteral("[NewMeetingSheetModel] send"));
}

void NewMeetingSheetModel::toggleRecording()
{
    CallRecordings &recordings = m_s.store.callRecordings();
    if (recordings.isRecording()) {
        recordings.stop();
        return;
    }
    if (recordings.start(m_link.trimmed())) {
        Q_EMIT dismissRequested();
        return;
    }
    // The recorder says why when it has a reason (signed out …); without a
    // recorder the user learns that nothing records here.
    if (dynamic_cast<NoCallRecordings *>(&recordings))
        m_s.store.setNotice(
            MeetingsStore::Notice{QStringLiteral("Call recording is not available on this computer."), std::nullopt});
}

void NewMeetingSheetModel::openCalendarIntegrations()
{
    const QUrl url(m_s.webOrigin() + kIntegrationsPath, QUrl::StrictMode);
    if (url.isValid() && m_s.openUrl)
        m_s.openUrl(url);
}

void NewMeetingSheetModel::dismissNotice()
{
    m_s.store.setNotice(std::nullopt);
}

#include "moc_NewMeetingSheetModel.cpp"
