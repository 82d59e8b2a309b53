#include "analytics/core/AppTimeTracker.h"

#include "platform/SaveFile.h"

#include "analytics/core/AnalyticsSettings.h"
#include "foundation/FileLog.h"
#include "foundation/StrictJson.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>

namespace {

QList<TimeSession> readPendingFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isArray())
        return {};
    QList<TimeSession> sessions;
    try {
        for (const QJsonValue &v : doc.array())
            sessions << TimeSession::fromJson(json::toObject(v, QStringLiteral("[]")));
    } catch (const json::DecodingError &) {
        return {}; // a document that does not decode is dropped as a whole
    }
    return sessions;
}

void writePendingFile(const QString &fileName, const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        QFile::remove(fileName);
        return;
    }
    Paths::makePrivateFolder(QFileInfo(fileName).absolutePath());
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return;
    if (savefile::commitWhole(f, bytes))
        Paths::makePrivateFile(fileName);
}

} // namespace

struct AppTimeTracker::Writer {
    Writer() { pool.setMaxThreadCount(1); } // one file operation after the other
    QThreadPool pool;
    QMutex mutex;
    std::optional<QList<TimeSession>> loaded;
};

AppTimeTracker::AppTimeTracker(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_writer(std::make_shared<Writer>())
{}

AppTimeTracker::~AppTimeTracker()
{
    flush();
}

QString AppTimeTracker::defaultFileName()
{
    return Paths::applicationSupport() + QStringLiteral("/TimeSessions.json");
}

void AppTimeTracker::start()
{
    std::shared_ptr<Writer> writer = m_writer;
    const QString fileName = m_s.fileName;
    writer->pool.start([this, writer, fileName] {
        QList<TimeSession> sessions = readPendingFile(fileName);
        {
            QMutexLocker lock(&writer->mutex);
            writer->loaded = std::move(sessions);
        }
        // The tracker waits for this task before it goes away.
        QMetaObject::invokeMethod(
            this, [this] { takeLoaded(); }, Qt::QueuedConnection);
    });
    apply(analyticssettings::read(m_s.defaults, analyticssettings::timeAnalyticsEnabled),
          analyticssettings::read(m_s.defaults, analyticssettings::timeAnalyticsTitles));
}

void AppTimeTracker::takeLoaded()
{
    if (m_loaded)
        return;
    std::optional<QList<TimeSession>> sessions;
    {
        QMutexLocker lock(&m_writer->mutex);
        sessions.swap(m_writer->loaded);
    }
    if (!sessions)
        return;
    m_loaded = true;
    // What the file held is older than anything closed since the launch.
    m_pending = *sessions + m_pending;
    while (m_pending.size() > kPendingCap)
        m_pending.removeFirst();
    if (m_dirty)
        savePending();
    Q_EMIT loaded();
}

void AppTimeTracker::apply(bool enabled, bool titles)
{
    // Each write of a setting is a write of the settings file: only changes are stored.
    if (analyticssettings::read(m_s.defaults, analyticssettings::timeAnalyticsEnabled) != enabled)
        analyticssettings::write(m_s.defaults, analyticssettings::timeAnalyticsEnabled, enabled);
    const bool oldTitles = analyticssettings::read(m_s.defaults, analyticssettings::timeAnalyticsTitles);
    if (oldTitles != titles)
        analyticssettings::write(m_s.defaults, analyticssettings::timeAnalyticsTitles, titles);
    if (enabled) {
        if (!m_isRecording)
            startRecording();
        else if (titles != oldTitles)
            startSession(m_s.applications.frontmost());
        return;
    }
    if (m_isRecording)
        stopRecording();
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        m_dirty = true;
        savePending();
    }
}

void AppTimeTracker::startRecording()
{
    m_isRecording = true;
    verboseLog(QStringLiteral("[AppTimeTracker] Recording app time"));
    schedulePoll();
    Q_EMIT isRecordingChanged();
    startSession(m_s.applications.frontmost());
}

void AppTimeTracker::stopRecording()
{
    m_isRecording = false;
    verboseLog(QStringLiteral("[AppTimeTracker] Stopped recording app time"));
    if (m_pollTimer)
        m_s.scheduler.cancel(m_pollTimer);
    m_pollTimer = 0;
    m_current.reset(); // the open session is discarded, not kept
    Q_EMIT isRecordingChanged();
}

void AppTimeTracker::schedulePoll()
{
    m_pollTimer = m_s.scheduler.schedule(kPollIntervalMs, this, [this] {
        m_pollTimer = 0;
        poll();
        if (m_isRecording && !m_pollTimer)
            schedulePoll();
    });
}

void AppTimeTracker::startSession(const std::optional<RunningApplication> &application)
{
    const QDateTime now = m_s.clock.now();
    closeCurrentSession(now);
    if (!m_isRecording || !m_s.isSignedIn || !m_s.isSignedIn())
        return;
    if (!application)
        return;
    const QString name = application->name.trimmed();
    if (name.isEmpty())
        return;
    m_current = TimeSession{name, std::nullopt, std::nullopt, now, now};
}

void AppTimeTracker::poll()
{
    if (!m_isRecording)
        return;
    // The desktop announces no change of the application in front: the poll
    // notices it and starts the next session.
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    if (m_current) {
        if (front && front->name.trimmed() != m_current->app)
            startSession(front);
    } else if (m_s.isSignedIn && m_s.isSignedIn()) {
        startSession(front);
    }
    if (m_dirty)
        savePending();
}

void AppTimeTracker::closeCurrentSession(const QDateTime &at)
{
    if (!m_current)
        return;
    TimeSession session = *m_current;
    m_current.reset();
    session.end = std::max(at, session.start);
    keep(std::move(session));
}

void AppTimeTracker::keep(TimeSession session)
{
    if (session.seconds() < kShortestSessionSeconds)
        return;
    m_pending << std::move(session);
    while (m_pending.size() > kPendingCap)
        m_pending.removeFirst();
    m_dirty = true;
}

void AppTimeTracker::savePending()
{
    if (!m_loaded) {
        m_dirty = true; // written once the file's own sessions are in the list
        return;
    }
    QByteArray bytes;
    if (!m_pending.isEmpty()) {
        QJsonArray array;
        for (const TimeSession &s : std::as_const(m_pending))
            array.append(s.toJson());
        bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    }
    m_dirty = false;
    const QString fileName = m_s.fileName;
    m_writer->pool.start([fileName, bytes] { writePendingFile(fileName, bytes); });
}

void AppTimeTracker::flush()
{
    m_writer->pool.waitForDone();
    takeLoaded();
    if (m_dirty && m_loaded)
        savePending();
    m_writer->pool.waitForDone();
}

#include "moc_AppTimeTracker.cpp"
