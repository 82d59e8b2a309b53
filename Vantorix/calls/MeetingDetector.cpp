#include "calls/MeetingDetector.h"

#include "calls/CallsSettings.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>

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

void MeetingDetector::scheduleTick()
{
    QPointer<MeetingDetector> self(this);
    m_p.scheduler->schedule(kTickMs, this, [self] {
        if (!self)
            return;
        self->scheduleTick();
        self->tick();
    });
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
    m_p.sample([self](QList<audioprocesses::Target> users) {
        if (!self)
            return;
        self->m_checking = false;
        self->evaluate(users, self->m_p.clock->now());
    });
}

void MeetingDetector::evaluate(const QList<audioprocesses::Target> &microphoneUsers, const QDateTime &now)
{
    for (const CallApp &row : callApps()) {
        std::optional<audioprocesses::Target> app;
        for (const auto &user : microphoneUsers)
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
                startCall(row, app);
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

void MeetingDetector::startCall(const CallApp &row, const std::optional<audioprocesses::Target> &target)
{
    verboseLog(QStringLiteral("[MeetingDetector] %1 call started").arg(row.name));
    Q_EMIT callStarted(row.name);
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
    prompt.record = [self, call] {
        if (self && self->m_p.record)
            self->m_p.record(call);
    };
    prompt.notes = [self, row] {
        if (self && self->m_p.notesWithoutLink)
            self->m_p.notesWithoutLink(row);
    };
    m_p.showPrompt(prompt);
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
