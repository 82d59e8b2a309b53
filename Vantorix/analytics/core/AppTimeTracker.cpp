#include "analytics/core/AppTimeTracker.h"

#include "analytics/core/AnalyticsLogging.h"

#include "platform/SaveFile.h"

#include "analytics/core/AnalyticsSettings.h"
#include "foundation/FileLog.h"
#include "foundation/StrictJson.h"

#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <QTimeZone>

namespace {

// A file that does not decode keeps its sessions for whoever looks: it is
// renamed "TimeSessions.json.damaged-<date>" beside, and the tracker starts
// with none, as the clipboard history sets a damaged database aside.
void setPendingFileAside(const QString &fileName, const QDateTime &now, const QString &why)
{
    const QString aside = fileName + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (QFile::rename(fileName, aside))
        qCWarning(lcAnalytics).noquote() << QStringLiteral(
                                                "[AppTimeTracker] The unsent sessions could not be read (%1); "
                                                "the file was set aside as %2")
                                                .arg(why, aside);
    else
        qCWarning(lcAnalytics).noquote()
            << QStringLiteral("[AppTimeTracker] The unsent sessions could not be read (%1) nor set aside").arg(why);
}

QList<TimeSession> readPendingFile(const QString &fileName, const QDateTime &now)
{
    // 5000 sessions are a few megabytes.
    const regularfile::Read file = regularfile::read(fileName, 64 * 1024 * 1024);
    if (!file) {
        if (file.refusal != regularfile::Refusal::Missing)
            setPendingFileAside(fileName, now, file.reason);
        return {};
    }
    QJsonParseError parsed{};
    const QJsonDocument doc = QJsonDocument::fromJson(*file.bytes, &parsed);
    if (!doc.isArray()) {
        setPendingFileAside(fileName, now,
                            parsed.error != QJsonParseError::NoError ? parsed.errorString()
                                                                     : QStringLiteral("not a list"));
        return {};
    }
    QList<TimeSession> sessions;
    try {
        for (const QJsonValue &v : doc.array())
            sessions << TimeSession::fromJson(json::toObject(v, QStringLiteral("[]")));
    } catch (const json::DecodingError &e) {
        setPendingFileAside(fileName, now, e.message());
        return {};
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

// The first `count` user-perceived characters of a text.
QString firstGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return text.left(finder.position());
    }
    return text;
}

// White space other than line breaks, trimmed from both ends.
QString trimmedName(const QString &name)
{
    auto blank = [](QChar c) { return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'); };
    qsizetype from = 0;
    qsizetype to = name.size();
    while (from < to && blank(name.at(from)))
        ++from;
    while (to > from && blank(name.at(to - 1)))
        --to;
    return name.mid(from, to - from);
}

QString isoMillis(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

struct AppTimeTracker::Writer {
    Writer() { pool.setMaxThreadCount(1); } // one file operation after the other
    QThreadPool pool;
    QMutex mutex;
    std::optional<QList<TimeSession>> loaded;
};

AppTimeTracker::AppTimeTracker(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_writer(std::make_shared<Writer>()),
      m_lastUploadMs(m_s.clock.monotonicMs())
{}

AppTimeTracker::~AppTimeTracker()
{
    flush();
}

QString AppTimeTracker::defaultFileName()
{
    return Paths::applicationSupport() + QStringLiteral("/TimeSessions.json");
}

const QStringList &AppTimeTracker::neverTracked()
{
    // Compared with the window class, lower case.
    static const QStringList classes{
        QStringLiteral("xscreensaver"),
        QStringLiteral("i3lock"),
        QStringLiteral("light-locker"),
        QStringLiteral("gnome-screensaver"),
        QStringLiteral("cinnamon-screensaver"),
        QStringLiteral("mate-screensaver"),
        QStringLiteral("xfce4-screensaver"),
        QStringLiteral("xsecurelock"),
        QStringLiteral("slock"),
        QStringLiteral("kscreenlocker_greet"),
        QStringLiteral("lightdm-gtk-greeter"),
        QStringLiteral("slick-greeter"),
        QStringLiteral("unity-greeter"),
        QStringLiteral("gdm"),
        QStringLiteral("gdm-greeter"),
        QStringLiteral("sddm-greeter"),
    };
    return classes;
}

bool AppTimeTracker::isMeeting(const TimeSession &session)
{
    static const QRegularExpression pattern(QStringLiteral("zoom|teams|facetime|webex|meet|whereby|discord"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (!pattern.isValid())
        return false;
    return pattern.match(session.app + QLatin1Char(' ') + session.site.value_or(QString())).hasMatch();
}

QJsonObject AppTimeTracker::sessionPayload(const TimeSession &session)
{
    QJsonObject o{{QStringLiteral("app"), session.app},
                  {QStringLiteral("start"), isoMillis(session.start)},
                  {QStringLiteral("end"), isoMillis(session.end)}};
    if (session.site)
        o.insert(QStringLiteral("site"), *session.site);
    if (session.title)
        o.insert(QStringLiteral("title"), *session.title);
    return o;
}

QList<TimeSession> AppTimeTracker::pending() const
{
    QList<TimeSession> sessions;
    sessions.reserve(m_pending.size());
    for (const Kept &k : m_pending)
        sessions << k.session;
    return sessions;
}

bool AppTimeTracker::signedIn() const
{
    return m_s.isSignedIn && m_s.isSignedIn();
}

QString AppTimeTracker::accountNow() const
{
    return m_s.account ? m_s.account() : QString();
}

void AppTimeTracker::start()
{
    std::shared_ptr<Writer> writer = m_writer;
    const QString fileName = m_s.fileName;
    const QDateTime now = m_s.clock.now();
    writer->pool.start([this, writer, fileName, now] {
        QList<TimeSession> sessions = readPendingFile(fileName, now);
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
    if (signedIn() && m_s.fetchSettings) {
        QPointer<AppTimeTracker> self(this);
        m_s.fetchSettings([self](std::optional<TimeSettingsResponse> settings) {
            // A failure leaves the stored settings in force.
            if (self && settings)
                self->apply(settings->enabled, settings->titles);
        });
    }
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
    appendKept(std::move(*sessions), true);
    if (m_dirty)
        savePending();
    Q_EMIT loaded();
}

void AppTimeTracker::appendKept(QList<TimeSession> sessions, bool atFront)
{
    QList<Kept> kept;
    kept.reserve(sessions.size());
    for (TimeSession &s : sessions)
        kept << Kept{m_nextSeq++, std::move(s)};
    m_pending = atFront ? kept + m_pending : m_pending + kept;
    if (m_pending.size() > kPendingCap)
        m_pending.remove(0, m_pending.size() - kPendingCap);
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
        else if (titles != oldTitles && !m_away)
            startSession(m_s.applications.frontmost());
        return;
    }
    if (m_isRecording)
        stopRecording();
    // The file's sessions go too, even when it is still being read.
    if (!m_pending.isEmpty() || !m_loaded)
        discardPending();
}

void AppTimeTracker::discardPending()
{
    m_pending.clear();
    m_dirty = true;
    if (m_loaded) {
        savePending();
        return;
    }
    // The file's sessions are not read yet: they go too.
    m_loaded = true;
    {
        QMutexLocker lock(&m_writer->mutex);
        m_writer->loaded.reset();
    }
    savePending();
}

void AppTimeTracker::startRecording()
{
    m_isRecording = true;
    verboseLog(QStringLiteral("[AppTimeTracker] Recording app time"));
    schedulePoll();
    m_away = false;
    m_idleAway = false;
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
    ++m_currentSerial;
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

std::optional<QString> AppTimeTracker::titleOf(const RunningApplication &application) const
{
    if (!analyticssettings::read(m_s.defaults, analyticssettings::timeAnalyticsTitles) || !m_s.windowTitle)
        return std::nullopt;
    const QString title = m_s.windowTitle(application).trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return firstGraphemes(title, kTitleLength);
}

void AppTimeTracker::startSession(const std::optional<RunningApplication> &application)
{
    // The time is read only when a session ends or opens (the local time
    // looks the time zone up at each reading).
    if (m_current)
        closeCurrentSession();
    if (!m_isRecording || m_away || !application || !signedIn())
        return;
    const QString name = trimmedName(application->name);
    if (name.isEmpty())
        return;
    const QString windowClass = name.toLower();
    if (neverTracked().contains(windowClass) || neverTracked().contains(application->desktopId.toLower()))
        return;
    openSession(*application, name, m_s.clock.now());
}

void AppTimeTracker::openSession(const RunningApplication &application, const QString &name, const QDateTime &at)
{
    m_current = TimeSession{name, std::nullopt, titleOf(application), at, at, accountNow()};
    m_currentOpenedMs = m_s.clock.monotonicMs();
    const qint64 serial = ++m_currentSerial;
    if (!m_s.readSite)
        return;
    // The site is read off the main thread; it belongs to the session opened
    // for this page, so it is filled in when it arrives.
    QPointer<AppTimeTracker> self(this);
    m_s.readSite(application, [self, serial](std::optional<QString> site) {
        if (!self || self->m_currentSerial != serial || !self->m_current)
            return;
        self->m_current->site = site;
    });
}

void AppTimeTracker::checkSiteAndTitle(const RunningApplication &application)
{
    const std::optional<QString> title = titleOf(application);
    const qint64 serial = m_currentSerial;
    auto compare = [this, application, title, serial](std::optional<QString> site) {
        if (m_currentSerial != serial || !m_current || !m_isRecording || m_away)
            return;
        if (m_current->site == site && m_current->title == title)
            return;
        const QDateTime now = m_s.clock.now();
        const QString app = m_current->app;
        closeCurrentSession();
        m_current = TimeSession{app, site, title, now, now, accountNow()};
        m_currentOpenedMs = m_s.clock.monotonicMs();
        ++m_currentSerial;
    };
    if (!m_s.readSite) {
        compare(std::nullopt);
        return;
    }
    QPointer<AppTimeTracker> self(this);
    m_s.readSite(application, [self, compare](std::optional<QString> site) {
        if (self)
            compare(std::move(site));
    });
}

void AppTimeTracker::poll()
{
    if (!m_isRecording)
        return;
    endAtWallClockJump();
    // Unknown idle time (no display, or no screen-saver extension) leaves the idle rule off.
    // It is asked only where the rule applies: away by idleness, or a session open.
    const bool idleMatters = m_away ? m_idleAway : m_current.has_value();
    const std::optional<double> idleRead = idleMatters && m_s.idleSeconds ? m_s.idleSeconds() : std::nullopt;
    const bool idleKnown = idleRead.has_value();
    const double idle = idleRead.value_or(0.0);
    if (m_away) {
        if (m_idleAway && idleKnown && idle < kResumeIdleSeconds)
            resumeIfAway();
    } else if (m_current && idleKnown
               && idle >= (isMeeting(*m_current) ? kMeetingAwayLimitSeconds : kAwayLimitSeconds)) {
        // Ends at the last input.
        closeCurrentSession(currentSessionNow().addMSecs(-qint64(idle * 1000.0)));
        m_away = true;
        m_idleAway = true;
    } else if (m_current) {
        const std::optional<RunningApplication> front = m_s.applications.frontmost();
        if (front) {
            const QString name = trimmedName(front->name);
            if (name == m_current->app)
                checkSiteAndTitle(*front);
            else if (!m_s.activationEvents || !m_s.activationEvents())
                startSession(front); // nobody announces the change: the poll takes it
        }
    } else if (signedIn()) {
        startSession(m_s.applications.frontmost());
    }
    if (m_dirty)
        savePending();
    if (m_s.clock.monotonicMs() - m_lastUploadMs >= kUploadIntervalSeconds * 1000
        || m_pending.size() >= kUploadEarlyCount)
        uploadPending();
}

void AppTimeTracker::handleActivation(const std::optional<RunningApplication> &application)
{
    if (m_isRecording)
        startSession(application);
}

void AppTimeTracker::enterAway()
{
    if (!m_isRecording || m_away)
        return;
    m_away = true;
    closeCurrentSession();
}

void AppTimeTracker::resumeIfAway()
{
    if (!m_isRecording || !m_away || m_locked)
        return;
    m_away = false;
    m_idleAway = false;
    startSession(m_s.applications.frontmost());
}

void AppTimeTracker::screenLocked()
{
    m_locked = true;
    enterAway();
}

void AppTimeTracker::screenUnlocked()
{
    m_locked = false;
    resumeIfAway();
}

QDateTime AppTimeTracker::currentSessionNow() const
{
    if (!m_current)
        return m_s.clock.now();
    return m_current->start.addMSecs(m_s.clock.monotonicMs() - m_currentOpenedMs);
}

bool AppTimeTracker::endAtWallClockJump()
{
    if (!m_current)
        return false;
    const qint64 moved = currentSessionNow().msecsTo(m_s.clock.now());
    if (qAbs(moved) <= kWallClockJumpMs)
        return false;
    // The clock was set (by hand, or by a time server after a long drift):
    // the session ends with the time it really lasted, and the next one
    // starts on the new time.
    verboseLog(QStringLiteral("[AppTimeTracker] The clock moved by %1 s; the session of %2 ends there")
                   .arg(moved / 1000)
                   .arg(m_current->app));
    closeCurrentSession();
    return true;
}

void AppTimeTracker::closeCurrentSession()
{
    closeCurrentSession(currentSessionNow());
}

void AppTimeTracker::closeCurrentSession(const QDateTime &at)
{
    if (!m_current)
        return;
    TimeSession session = *m_current;
    m_current.reset();
    ++m_currentSerial;
    session.end = std::max(at, session.start);
    keep(std::move(session));
}

void AppTimeTracker::keep(TimeSession session)
{
    if (session.seconds() < kShortestSessionSeconds)
        return;
    appendKept({std::move(session)}, false);
    m_dirty = true;
}

void AppTimeTracker::uploadPending()
{
    if (!m_isRecording || !signedIn() || m_uploading || !m_s.upload)
        return;
    const QDateTime now = m_s.clock.now();
    const QDateTime oldest = now.addSecs(-kOldestSentSeconds);
    const QString account = accountNow();
    // Sessions of another account never go out under this one.
    const qsizetype others = m_pending.removeIf([&account](const Kept &k) { return k.session.account != account; });
    if (others > 0)
        m_dirty = true;
    m_pending.removeIf([&oldest](const Kept &k) { return k.session.end < oldest; });

    QJsonArray sessions;
    QSet<qint64> sent;
    for (const Kept &k : std::as_const(m_pending)) {
        if (sent.size() == kBatchSize)
            break;
        sessions << sessionPayload(k.session);
        sent.insert(k.seq);
    }
    if (m_current && sent.size() < kBatchSize && m_current->account == account) {
        TimeSession copy = *m_current;
        copy.end = std::max(currentSessionNow(), copy.start);
        if (copy.seconds() >= kShortestSessionSeconds)
            sessions << sessionPayload(copy);
    }
    m_lastUploadMs = m_s.clock.monotonicMs();
    if (sessions.isEmpty())
        return;
    const QString zone = m_s.timeZone.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : m_s.timeZone;
    const QByteArray body = QJsonDocument(
                                QJsonObject{{QStringLiteral("tz"), zone}, {QStringLiteral("sessions"), sessions}})
                                .toJson(QJsonDocument::Compact);
    m_uploading = true;
    const int count = int(sessions.size());
    QPointer<AppTimeTracker> self(this);
    m_s.upload(body, [self, sent, count](UploadAnswer answer) {
        if (!self)
            return;
        if (answer.response) {
            self->finishUpload(sent, *answer.response);
            return;
        }
        verboseLog(QStringLiteral("[AppTimeTracker] Upload of %1 sessions failed: %2").arg(count).arg(answer.error));
        self->m_uploading = false;
    });
}

void AppTimeTracker::finishUpload(const QSet<qint64> &sent, const TimeUploadResponse &answer)
{
    m_uploading = false;
    // The sessions sent, by their numbers: the cap may have trimmed the front
    // while the request was out.
    m_pending.removeIf([&sent](const Kept &k) { return sent.contains(k.seq); });
    m_dirty = true;
    savePending();
    apply(answer.recording, answer.titles);
    Q_EMIT didUpload();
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
        for (const Kept &k : std::as_const(m_pending))
            array.append(k.session.toJson());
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
