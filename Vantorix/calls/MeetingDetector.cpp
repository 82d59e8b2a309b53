#include "calls/MeetingDetector.h"

#include "calls/CallsSettings.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "screencontext/core/NormalizedHost.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace {

const QStringList &activeMeetingStatuses()
{
    static const QStringList statuses{QStringLiteral("scheduled"), QStringLiteral("joining"),
                                      QStringLiteral("recording"), QStringLiteral("processing")};
    return statuses;
}

// Whether a meeting address is the link's meeting: the same key, or the same text.
bool sameMeeting(const QString &meetingUrl, const QString &url, const QString &key)
{
    if (meetingUrl == url)
        return true;
    const auto link = MeetingLink::detect(meetingUrl);
    return link && link->key == key;
}

} // namespace

const QList<MeetingDetector::CallApp> &MeetingDetector::callApps()
{
    static const QList<CallApp> apps{
        {QStringLiteral("us.zoom.xos"), QStringLiteral("zoom"), QStringLiteral("Zoom")},
        {QStringLiteral("com.microsoft.teams2"), QStringLiteral("teams"), QStringLiteral("Teams")},
        {QStringLiteral("com.microsoft.teams"), QStringLiteral("teams"), QStringLiteral("Teams")},
        {QStringLiteral("Cisco-Systems.Spark"), QStringLiteral("webex"), QStringLiteral("Webex")},
    };
    return apps;
}

MeetingDetector::MeetingDetector(Parts parts, QObject *parent) : QObject(parent), m_p(std::move(parts))
{
    // The stored map counts only when every value is a number.
    const auto stored = m_p.defaults->dictionary(callssettings::kMeetingDetectionAsked);
    if (stored) {
        QHash<QString, QDateTime> asked;
        bool numbers = true;
        for (auto it = stored->begin(); it != stored->end() && numbers; ++it) {
            const QMetaType::Type type = QMetaType::Type(it.value().typeId());
            numbers = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong
                || type == QMetaType::Float;
            if (numbers)
                asked.insert(it.key(), QDateTime::fromMSecsSinceEpoch(qint64(it.value().toDouble() * 1000.0), Qt::UTC));
        }
        if (numbers)
            m_asked = asked;
    }
}

bool MeetingDetector::isEnabled(const UserDefaults &defaults)
{
    const QVariant v = defaults.object(callssettings::kMeetingDetectionEnabled);
    return v.typeId() == QMetaType::Bool ? v.toBool() : true;
}

void MeetingDetector::start()
{
    if (m_started)
        return;
    m_started = true;
    scheduleTick();
}

void MeetingDetector::scheduleTick(qint64 delayMs)
{
    QPointer<MeetingDetector> self(this);
    m_tickTimer = m_p.scheduler->schedule(delayMs, this, [self] {
        if (!self)
            return;
        self->m_tickTimer = 0;
        self->m_resting = false;
        self->scheduleTick();
        self->tick();
    });
}

void MeetingDetector::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    if (m_tickTimer)
        m_p.scheduler->cancel(m_tickTimer);
    scheduleTick(0);
}

// After a quiet tick with no browser in front: no tick while the answer holds.
void MeetingDetector::restAfter(const Sample &sample)
{
    if (!m_p.quietFor || sample.browser || !m_started)
        return;
    const std::optional<qint64> holds = m_p.quietFor();
    if (holds && *holds <= kTickMs)
        return;
    if (m_tickTimer)
        m_p.scheduler->cancel(m_tickTimer);
    m_tickTimer = 0;
    m_resting = true;
    // Said once per rest that waits for an announcement; a rest until the
    // sound server's next try (every 2 minutes without one) is not logged.
    if (holds)
        scheduleTick(*holds);
    else
        verboseLog(QStringLiteral("[MeetingDetector] resting until a change is announced"));
}

void MeetingDetector::tick()
{
    if (!isEnabled(*m_p.defaults) || !settings::read(*m_p.defaults, foundationsettings::kIsConnectedToWebapp)
        || !settings::read(*m_p.defaults, foundationsettings::kHasCompletedOnboarding)) {
        m_calls.clear();
        return;
    }
    if (m_checking || !m_p.sample)
        return;
    m_checking = true;
    QPointer<MeetingDetector> self(this);
    m_p.sample([self](Sample sample) {
        if (!self)
            return;
        self->m_checking = false;
        // Most ticks at rest see nothing and change nothing: the time is not
        // even read then (the local time looks the time zone up each call).
        if (self->isQuiet(sample)) {
            self->restAfter(sample);
            return;
        }
        self->evaluate(sample, self->m_p.clock->now());
    });
}

bool MeetingDetector::isQuiet(const Sample &sample) const
{
    if (!m_seen.isEmpty() || MeetingLink::detect(sample.url))
        return false;
    for (const CallState &state : m_calls)
        if (state.inCall || state.onSince || state.offSince)
            return false;
    for (const CallApp &row : callApps())
        for (const auto &user : sample.microphoneUsers)
            if (user.identity == row.identity)
                return false;
    return true;
}

void MeetingDetector::evaluate(const Sample &sample, const QDateTime &now)
{
    m_seen.removeIf(
        [&now](const QPair<MeetingLink, QDateTime> &s) { return double(s.second.msecsTo(now)) / 1000.0 > kSeenFor; });

    // A meeting link in the tab in front is enough; no microphone is needed.
    if (const auto link = MeetingLink::detect(sample.url)) {
        m_seen.removeIf([&link](const QPair<MeetingLink, QDateTime> &s) { return s.first.key == link->key; });
        m_seen.append({*link, now});
        if (!recentlyAsked(link->key, now, kTabWindow))
            askAbout(*link, sample.browser, normalizedHost(sample.url), QStringLiteral("a browser tab"), now);
    }

    for (const CallApp &row : callApps()) {
        std::optional<audioprocesses::Target> app;
        for (const auto &user : sample.microphoneUsers)
            if (user.identity == row.identity) {
                app = user;
                break;
            }
        CallState state = m_calls.value(row.identity);
        if (app) {
            state.offSince.reset();
            if (!state.onSince)
                state.onSince = now;
            if (!state.inCall && double(state.onSince->msecsTo(now)) / 1000.0 >= kOnMicrophone) {
                state.inCall = true;
                m_calls.insert(row.identity, state);
                callStartedFor(row, app, now);
                continue;
            }
        } else {
            state.onSince.reset();
            if (state.inCall) {
                if (!state.offSince)
                    state.offSince = now;
                if (double(state.offSince->msecsTo(now)) / 1000.0 >= kOffMicrophone) {
                    state.inCall = false;
                    state.offSince.reset();
                    verboseLog(QStringLiteral("[MeetingDetector] %1 call ended").arg(row.name));
                }
            }
        }
        m_calls.insert(row.identity, state);
    }
}

void MeetingDetector::callStartedFor(const CallApp &row, const std::optional<audioprocesses::Target> &target,
                                     const QDateTime &now)
{
    verboseLog(QStringLiteral("[MeetingDetector] %1 call started").arg(row.name));
    Q_EMIT callStarted(row.name);
    // The newest tab of the call's platform seen in the last ten minutes.
    for (auto it = m_seen.crbegin(); it != m_seen.crend(); ++it) {
        if (it->first.platform != row.platform)
            continue;
        const MeetingLink link = it->first;
        if (recentlyAsked(link.key, now, kCallWindow))
            return;
        askAbout(link, target, std::nullopt, row.name + QStringLiteral(" and a tab seen before"), now);
        return;
    }
    QPointer<MeetingDetector> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, row, target] {
            if (self)
                startDetached(self->lookUpCalendar(row, target), QStringLiteral("[MeetingDetector] calendar"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<> MeetingDetector::lookUpCalendar(CallApp row, std::optional<audioprocesses::Target> app)
{
    QPointer<MeetingDetector> self(this);
    if (m_p.refreshUpcoming) {
        auto refresh = m_p.refreshUpcoming();
        co_await std::move(refresh);
    }
    if (!self)
        co_return;
    const QDateTime now = m_p.clock->now();
    const auto link = calendarLink(m_p.upcoming ? m_p.upcoming() : QList<VantorixUpcomingMeeting>(), row.platform, now);
    if (!link) {
        offerWithoutLink(row, app);
        co_return;
    }
    if (recentlyAsked(link->key, now, kCallWindow))
        co_return;
    askAbout(*link, app, std::nullopt, row.name + QStringLiteral(" and the calendar"), now);
}

std::optional<MeetingLink> MeetingDetector::calendarLink(const QList<VantorixUpcomingMeeting> &events,
                                                         const QString &platform, const QDateTime &now)
{
    for (const VantorixUpcomingMeeting &event : events) {
        if (event.platform != platform || event.starts_at.isEmpty())
            continue;
        const std::optional<QDateTime> start = parseMeetingTimestamp(event.starts_at);
        if (!start)
            continue;
        std::optional<QDateTime> end;
        if (event.ends_at && !event.ends_at->isEmpty())
            end = parseMeetingTimestamp(*event.ends_at);
        if (!end)
            end = start->addSecs(qint64(kEventWithoutEnd));
        if (start->addSecs(-qint64(kEarlyStart)) > now || now > *end)
            continue;
        if (auto link = MeetingLink::detect(event.meeting_url))
            return link;
        return MeetingLink{event.meeting_url, event.platform, event.platform + QLatin1Char(':') + event.meeting_url};
    }
    return std::nullopt;
}

bool MeetingDetector::hasActiveMeeting(const QList<VantorixMeeting> &meetings,
                                       const QList<VantorixUpcomingMeeting> &events, const QString &url,
                                       const QString &key)
{
    for (const VantorixMeeting &m : meetings)
        if (activeMeetingStatuses().contains(m.status) && sameMeeting(m.meeting_url, url, key))
            return true;
    for (const VantorixUpcomingMeeting &e : events)
        if (e.meeting && activeMeetingStatuses().contains(e.meeting->status) && sameMeeting(e.meeting_url, url, key))
            return true;
    return false;
}

void MeetingDetector::askAbout(const MeetingLink &link, const std::optional<audioprocesses::Target> &app,
                               const std::optional<QString> &site, const QString &why, const QDateTime &now)
{
    markAsked(link.key, now);
    QPointer<MeetingDetector> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, link, app, site, why] {
            if (self)
                startDetached(self->offerNotes(link, app, site, why), QStringLiteral("[MeetingDetector] offer"));
        },
        Qt::QueuedConnection);
}

QCoro::Task<> MeetingDetector::offerNotes(MeetingLink link, std::optional<audioprocesses::Target> app,
                                          std::optional<QString> site, QString why)
{
    QPointer<MeetingDetector> self(this);
    if (m_p.refreshMeetings) {
        auto refresh = m_p.refreshMeetings();
        co_await std::move(refresh);
    }
    if (!self)
        co_return;
    const QString name = MeetingLink::platformName(link.platform);
    const bool covered = hasActiveMeeting(m_p.meetings ? m_p.meetings() : QList<VantorixMeeting>(),
                                          m_p.upcoming ? m_p.upcoming() : QList<VantorixUpcomingMeeting>(), link.url,
                                          link.key);
    if (covered || (m_p.isRecording && m_p.isRecording())) {
        verboseLog(QStringLiteral("[MeetingDetector] %1 call from %2: a notetaker or a recording is already on it")
                       .arg(name, why));
        co_return;
    }
    verboseLog(QStringLiteral("[MeetingDetector] offering notes for a %1 call from %2").arg(name, why));
    if (!m_p.showPrompt)
        co_return;
    CallRecorder::Call call;
    call.platform = link.platform;
    call.meetingURL = link.url;
    call.app = app;
    Prompt prompt;
    prompt.title = QStringLiteral("In a %1 call?").arg(name);
    prompt.site = site;
    prompt.app = app;
    prompt.record = [self, call] {
        if (self)
            self->startRecording(call);
    };
    prompt.notes = [self, link] {
        if (self)
            self->sendNotetaker(link);
    };
    m_p.showPrompt(prompt);
}

void MeetingDetector::offerWithoutLink(const CallApp &row, const std::optional<audioprocesses::Target> &target)
{
    if (m_p.isRecording && m_p.isRecording())
        return;
    verboseLog(QStringLiteral("[MeetingDetector] offering notes for a %1 call with no link known").arg(row.name));
    if (!m_p.showPrompt)
        return;
    CallRecorder::Call call;
    call.platform = row.platform;
    call.app = target;
    call.appName = row.name;
    QPointer<MeetingDetector> self(this);
    Prompt prompt;
    prompt.title = QStringLiteral("In a %1 call?").arg(row.name);
    prompt.app = target;
    prompt.record = [self, call] {
        if (self)
            self->startRecording(call);
    };
    prompt.notes = [self, row] {
        if (self)
            self->startNotesWithoutLink(row);
    };
    m_p.showPrompt(prompt);
}

void MeetingDetector::startRecording(const CallRecorder::Call &call)
{
    const bool running = m_p.record && m_p.record(call);
    if (!m_p.postCard)
        return;
    QPointer<MeetingDetector> self(this);
    m_p.postCard(
        Card{running ? QStringLiteral("Recording. Let the others know.") : QStringLiteral("Couldn't start recording"),
             QStringLiteral("Open"),
             [self] {
                 if (self)
                     self->openMeetingsPage();
             },
             8});
}

void MeetingDetector::sendNotetaker(const MeetingLink &link)
{
    const QString sending = m_p.postCard
        ? m_p.postCard(Card{QStringLiteral("Sending the notetaker\u2026"), std::nullopt, {}, std::nullopt})
        : QString();
    auto send = [](QPointer<MeetingDetector> self, MeetingLink link, QString sending) -> QCoro::Task<> {
        bool sent = false;
        if (self->m_p.sendNotetaker) {
            auto task = self->m_p.sendNotetaker(link.url);
            sent = co_await std::move(task);
        }
        if (!self)
            co_return;
        if (!sending.isEmpty() && self->m_p.dismissCard)
            self->m_p.dismissCard(sending);
        verboseLog(QStringLiteral("[MeetingDetector] notetaker %1 to a %2 call")
                       .arg(sent ? QStringLiteral("sent") : QStringLiteral("not sent"),
                            MeetingLink::platformName(link.platform)));
        if (self->m_p.postCard)
            self->m_p.postCard(
                Card{sent ? QStringLiteral("Notetaker is joining") : QStringLiteral("Couldn't start notes"),
                     QStringLiteral("Open"),
                     [self] {
                         if (self)
                             self->openMeetingsPage();
                     },
                     8});
    };
    startDetached(send(QPointer<MeetingDetector>(this), link, sending), QStringLiteral("[MeetingDetector] notetaker"));
}

void MeetingDetector::startNotesWithoutLink(const CallApp &row)
{
    const std::optional<QString> text = m_p.clipboardText ? m_p.clipboardText() : std::nullopt;
    if (const auto link = MeetingLink::detect(text); link && link->platform == row.platform) {
        sendNotetaker(*link);
        return;
    }
    openMeetingsPage(row.name);
}

void MeetingDetector::openMeetingsPage(const QString &askedCall)
{
    if (m_p.openMeetingsPage)
        m_p.openMeetingsPage(askedCall);
}

bool MeetingDetector::recentlyAsked(const QString &key, const QDateTime &now, double within) const
{
    const auto it = m_asked.constFind(key);
    return it != m_asked.constEnd() && double(it->msecsTo(now)) / 1000.0 < within;
}

void MeetingDetector::markAsked(const QString &key, const QDateTime &now)
{
    m_asked.removeIf([&now](const QHash<QString, QDateTime>::iterator it) {
        return double(it.value().msecsTo(now)) / 1000.0 >= kTabWindow;
    });
    m_asked.insert(key, now);
    QVariantMap stored;
    for (auto it = m_asked.begin(); it != m_asked.end(); ++it)
        stored.insert(it.key(), double(it.value().toMSecsSinceEpoch()) / 1000.0);
    m_p.defaults->set(callssettings::kMeetingDetectionAsked, stored);
}

#include "moc_MeetingDetector.cpp"
