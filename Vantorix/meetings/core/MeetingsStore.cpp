#include "meetings/core/MeetingsStore.h"

#include "api/APIError.h"
#include "api/APIService.h"
#include "api/MeetingsAPIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/StrictJson.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <algorithm>

#include <QCoroSignal>

namespace {

const QStringList kActiveStatuses{QStringLiteral("joining"), QStringLiteral("recording"), QStringLiteral("processing")};

} // namespace

MeetingsStore::MeetingsStore(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

MeetingsStore::~MeetingsStore()
{
    if (m_pollTimer)
        m_s.scheduler.cancel(m_pollTimer);
}

bool MeetingsStore::signedIn() const
{
    return settings::read(m_s.settings(), foundationsettings::kIsConnectedToWebapp);
}

void MeetingsStore::logFailure(const QString &prefix, const std::exception_ptr &error) const
{
    verboseLog(QStringLiteral("[Meetings] ") + prefix + describeError(error));
}

void MeetingsStore::setNotice(std::optional<Notice> notice)
{
    if (m_notice == notice)
        return;
    m_notice = std::move(notice);
    Q_EMIT changed();
}

void MeetingsStore::setCallRecordings(CallRecordings *recordings)
{
    QObject::disconnect(m_recordingsConnection);
    m_recordings = recordings ? recordings : &m_noRecordings;
    m_recordingsConnection = connect(m_recordings, &CallRecordings::changed, this, &MeetingsStore::changed);
    Q_EMIT changed();
}

MeetingsStore::Notice MeetingsStore::noticeFor(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MeetingsAPIError &e) {
        return {e.message(), e.upgradeURL()};
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::authenticationRequired)
            return {kSignInText, std::nullopt};
    } catch (const json::DecodingError &) {
        return {kUnreadableAnswerText, std::nullopt};
    } catch (...) {}
    return {kUnreachableText, std::nullopt};
}

// ---- Loading ------------------------------------------------------------------------

QCoro::Task<void> MeetingsStore::joinOrRun(std::shared_ptr<RefreshRun> &slot, std::function<QCoro::Task<void>()> once)
{
    if (slot) {
        // One more pass after the one under way; this caller returns when
        // that pass has ended, so what it sees is newer than its call.
        std::shared_ptr<RefreshRun> running = slot;
        running->again = true;
        co_await qCoro(running.get(), &RefreshRun::finished);
        co_return;
    }
    auto run = std::make_shared<RefreshRun>();
    slot = run;
    Q_EMIT changed();
    QPointer<MeetingsStore> self(this);
    do {
        run->again = false;
        co_await once();
        if (!self)
            co_return;
    } while (run->again && signedIn());
    slot.reset();
    Q_EMIT changed();
    Q_EMIT run->finished();
}

QCoro::Task<void> MeetingsStore::refreshUpcoming()
{
    if (!signedIn())
        co_return;
    co_await joinOrRun(m_upcomingRun, [this] { return loadUpcomingOnce(); });
}

QCoro::Task<void> MeetingsStore::loadUpcomingOnce()
{
    QPointer<MeetingsStore> self(this);
    try {
        const std::optional<QString> model = m_s.model();
        const QStringList languages = m_s.languages();
        const VantorixUpcomingMeetings answer = co_await m_s.api.upcomingMeetings(model, languages);
        if (!self)
            co_return;
        m_upcoming = answer.meetings;
        m_calendars = answer.connected;
        m_autoJoin = answer.auto_join;
        Q_EMIT changed();
    } catch (...) {
        if (self)
            logFailure(QStringLiteral("upcoming failed: "), std::current_exception());
    }
}

QCoro::Task<void> MeetingsStore::refreshMeetings()
{
    if (!signedIn())
        co_return;
    co_await joinOrRun(m_meetingsRun, [this] { return loadMeetingsOnce(); });
}

QCoro::Task<void> MeetingsStore::loadMeetingsOnce()
{
    QPointer<MeetingsStore> self(this);
    const quint64 changesBefore = m_localChanges;
    try {
        const APIService::MeetingList list = co_await m_s.api.listMeetingsCountingUnreadable(kListLimit);
        const QList<VantorixMeeting> &answer = list.meetings;
        if (!self)
            co_return;
        if (m_localChanges != changesBefore) {
            // Asked before a local change (a delete, a new meeting): it could
            // bring back what the change removed. Ask again.
            if (m_meetingsRun)
                m_meetingsRun->again = true;
            co_return;
        }
        // What was asked for, whatever the answer holds.
        m_meetings = answer.first(std::min<qsizetype>(kListLimit, answer.size()));
        m_hasLoadedMeetings = true;
        m_unreadableMeetings = list.unreadable;
        m_loadProblem.reset();
        Q_EMIT changed();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (!self)
            co_return;
        logFailure(QStringLiteral("list failed: "), error);
        if (!m_hasLoadedMeetings) {
            m_loadProblem = noticeFor(error).message;
            Q_EMIT changed();
        }
    }
}

QCoro::Task<void> MeetingsStore::refreshSettings()
{
    if (!signedIn())
        co_return;
    QPointer<MeetingsStore> self(this);
    try {
        const std::optional<QString> model = m_s.model();
        const VantorixMeetingSettings answer = co_await m_s.api.meetingSettings(model);
        if (!self)
            co_return;
        m_settings = answer.effective;
        m_autoJoin = answer.effective.auto_join;
        Q_EMIT changed();
    } catch (...) {
        if (self)
            logFailure(QStringLiteral("settings failed: "), std::current_exception());
    }
}

QCoro::Task<void> MeetingsStore::updateSettings(QJsonObject changes)
{
    QPointer<MeetingsStore> self(this);
    std::exception_ptr error;
    try {
        co_await m_s.api.updateMeetingSettings(changes);
        if (!self)
            co_return;
        const std::optional<QString> model = m_s.model();
        const VantorixMeetingSettings answer = co_await m_s.api.meetingSettings(model);
        if (!self)
            co_return;
        m_settings = answer.effective;
        m_autoJoin = answer.effective.auto_join;
        Q_EMIT changed();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error || !self)
        co_return;
    setNotice(noticeFor(error));
    co_await refreshSettings();
}

// ---- Loops --------------------------------------------------------------------------

void MeetingsStore::startBackgroundRefresh()
{
    if (m_backgroundStarted)
        return;
    m_backgroundStarted = true;
    startDetached(backgroundPass(), QStringLiteral("[Meetings] background refresh"));
}

QCoro::Task<void> MeetingsStore::backgroundPass()
{
    QPointer<MeetingsStore> self(this);
    co_await refreshUpcoming();
    if (!self)
        co_return;
    // The next pass is a timer of the store's: it goes with the store.
    m_s.scheduler.schedule(m_autoJoin ? kAutoJoinRefreshMs : kCalendarRefreshMs, this, [this] {
        startDetached(backgroundPass(), QStringLiteral("[Meetings] background refresh"));
    });
}

qint64 MeetingsStore::pollPause() const
{
    for (const VantorixMeeting &m : m_meetings)
        if (kActiveStatuses.contains(m.status))
            return kBusyPollMs;
    return kQuietPollMs;
}

void MeetingsStore::startPolling()
{
    stopPolling();
    const quint64 generation = ++m_pollGeneration;
    startDetached(pollPass(generation), QStringLiteral("[Meetings] polling"));
}

void MeetingsStore::stopPolling()
{
    ++m_pollGeneration;
    if (m_pollTimer)
        m_s.scheduler.cancel(m_pollTimer);
    m_pollTimer = 0;
}

QCoro::Task<void> MeetingsStore::pollPass(quint64 generation)
{
    QPointer<MeetingsStore> self(this);
    m_pollRunning = true;
    co_await refreshMeetings();
    if (!self)
        co_return;
    m_pollRunning = false;
    if (generation == m_pollGeneration)
        schedulePoll(generation);
}

void MeetingsStore::schedulePoll(quint64 generation)
{
    m_pollTimer = m_s.scheduler.schedule(pollPause(), this, [this, generation] {
        m_pollTimer = 0;
        if (generation == m_pollGeneration)
            startDetached(pollPass(generation), QStringLiteral("[Meetings] polling"));
    });
}

// ---- User actions ---------------------------------------------------------------------

bool MeetingsStore::enter(const QString &key)
{
    if (m_busy.contains(key))
        return false;
    m_busy.insert(key);
    m_notice.reset();
    Q_EMIT changed();
    return true;
}

void MeetingsStore::leave(const QString &key)
{
    m_busy.remove(key);
    Q_EMIT changed();
}

void MeetingsStore::upsert(const VantorixMeeting &meeting)
{
    ++m_localChanges;
    for (VantorixMeeting &m : m_meetings)
        if (m.id == meeting.id) {
            m = meeting;
            Q_EMIT changed();
            return;
        }
    m_meetings.prepend(meeting);
    Q_EMIT changed();
}

QCoro::Task<bool> MeetingsStore::sendNotetaker(QString link)
{
    if (!enter(kLinkKey))
        co_return false;
    QPointer<MeetingsStore> self(this);
    bool sent = false;
    std::exception_ptr error;
    try {
        const std::optional<QString> model = m_s.model();
        const QStringList languages = m_s.languages();
        const VantorixMeeting meeting = co_await m_s.api.createMeeting(link, std::nullopt, model, languages);
        if (self)
            upsert(meeting);
        sent = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return sent;
    if (error)
        setNotice(noticeFor(error));
    leave(kLinkKey);
    co_return sent;
}

QCoro::Task<void> MeetingsStore::sendNotetakerTo(VantorixUpcomingMeeting event)
{
    const QString key = event.id();
    if (!enter(key))
        co_return;
    QPointer<MeetingsStore> self(this);
    std::exception_ptr error;
    try {
        const std::optional<QString> model = m_s.model();
        const QStringList languages = m_s.languages();
        const VantorixMeeting meeting = co_await m_s.api.createMeeting(event.meeting_url, event, model, languages);
        if (!self)
            co_return;
        upsert(meeting);
        co_await refreshUpcoming();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        setNotice(noticeFor(error));
    leave(key);
}

QCoro::Task<void> MeetingsStore::stop(VantorixMeeting meeting)
{
    if (!enter(meeting.id))
        co_return;
    QPointer<MeetingsStore> self(this);
    std::exception_ptr error;
    try {
        const VantorixMeeting answer = co_await m_s.api.stopMeeting(meeting.id);
        if (!self)
            co_return;
        upsert(answer);
        co_await refreshUpcoming();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        setNotice(noticeFor(error));
    leave(meeting.id);
}

QCoro::Task<void> MeetingsStore::retry(VantorixMeeting meeting)
{
    if (!enter(meeting.id))
        co_return;
    QPointer<MeetingsStore> self(this);
    std::exception_ptr error;
    try {
        const VantorixMeeting answer = co_await m_s.api.retryMeeting(meeting.id);
        if (!self)
            co_return;
        upsert(answer);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error)
        setNotice(noticeFor(error));
    leave(meeting.id);
}

QCoro::Task<bool> MeetingsStore::remove(VantorixMeeting meeting)
{
    if (!enter(meeting.id))
        co_return false;
    QPointer<MeetingsStore> self(this);
    bool removed = false;
    std::exception_ptr error;
    try {
        co_await m_s.api.deleteMeeting(meeting.id);
        if (!self)
            co_return true;
        ++m_localChanges;
        m_meetings.removeIf([&](const VantorixMeeting &m) { return m.id == meeting.id; });
        Q_EMIT changed();
        co_await refreshUpcoming();
        removed = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return removed;
    if (error)
        setNotice(noticeFor(error));
    leave(meeting.id);
    co_return removed;
}

#include "moc_MeetingsStore.cpp"
