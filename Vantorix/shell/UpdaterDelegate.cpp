#include "shell/UpdaterDelegate.h"

#include "api/APIService.h"
#include "foundation/FileLog.h"

UpdaterDelegate::UpdaterDelegate(Clock &clock, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_clock(clock), m_scheduler(scheduler)
{}

UpdaterDelegate::~UpdaterDelegate()
{
    if (m_idleTimer)
        m_scheduler.cancel(m_idleTimer);
}

bool UpdaterDelegate::isAcceptableUpdateURL(const QUrl &url)
{
    if (url.isRelative() || !url.userInfo().isEmpty())
        return false;
    return APIService::isAllowedOrigin(url);
}

QUrl UpdaterDelegate::productionFeedURL(const QVariant &infoValue, const QUrl &builtIn)
{
    if (infoValue.typeId() != QMetaType::QString)
        return builtIn;
    const QString text = infoValue.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (isAcceptableUpdateURL(url))
        return url;
    verboseLog(QStringLiteral("[UpdaterDelegate] ⚠️ SUFeedURL=%1 is not a valid URL — falling back to %2")
                   .arg(text, builtIn.toString()));
    return builtIn;
}

bool UpdaterDelegate::holdInstall(std::function<void()> install)
{
    m_pendingInstall = std::move(install);
    if (!m_waitingSince)
        m_waitingSince = m_clock.now();
    checkIdle(m_clock.now());
    return true;
}

void UpdaterDelegate::checkIdle(const QDateTime &now)
{
    if (!m_pendingInstall)
        return;
    if (m_idleTimer) {
        m_scheduler.cancel(m_idleTimer);
        m_idleTimer = 0;
    }
    const double waited = m_waitingSince ? m_waitingSince->msecsTo(now) / 1000.0 : 0.0;
    const std::function<bool()> &blocker = waited > kRelaxAfterSeconds ? isRecording : isBusy;
    if (blocker && blocker()) {
        if (!m_saidWaiting) {
            m_saidWaiting = true;
            verboseLog(QStringLiteral("Sparkle: update ready, waiting for a quiet moment to install"));
        }
        m_sawIdle = false;
        scheduleCheck(kBusyRecheckMs);
        return;
    }
    if (m_sawIdle) {
        m_sawIdle = false;
        m_saidWaiting = false;
        m_waitingSince.reset();
        std::function<void()> install = std::move(m_pendingInstall);
        m_pendingInstall = nullptr;
        verboseLog(QStringLiteral("Sparkle: installing the prepared update and relaunching"));
        install();
        return;
    }
    m_sawIdle = true;
    scheduleCheck(kIdleConfirmMs);
}

void UpdaterDelegate::scheduleCheck(qint64 afterMs)
{
    m_idleTimer = m_scheduler.schedule(afterMs, this, [this] {
        m_idleTimer = 0;
        checkIdle(m_clock.now());
    });
}

#include "moc_UpdaterDelegate.cpp"
