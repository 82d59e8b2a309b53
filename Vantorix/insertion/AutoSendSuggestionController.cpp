#include "insertion/AutoSendSuggestionController.h"

#include "insertion/DictationPasteController.h"
#include "insertion/InsertionSettings.h"
#include "screencontext/core/NormalizedHost.h"

#include "insertion/AppSettings.h"
#include "foundation/DetachedTask.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/UserDefaults.h"

#include <QPointer>

AutoSendSuggestionController::AutoSendSuggestionController(Services services, QObject *parent)
    : QObject(parent), m_s(services)
{}

AutoSendSuggestionController::~AutoSendSuggestionController()
{
    stopWatching();
}

double AutoSendSuggestionController::uptime() const
{
    return double(m_s.clock.monotonicMs()) / 1000.0;
}

void AutoSendSuggestionController::stopWatching()
{
    if (m_monitoring)
        m_s.monitor.stop();
    m_monitoring = false;
    if (m_expiry)
        m_s.scheduler.cancel(m_expiry);
    if (m_focusTimer)
        m_s.scheduler.cancel(m_focusTimer);
    m_expiry = m_focusTimer = 0;
    ++m_generation;
    m_tracker.pending.reset();
}

void AutoSendSuggestionController::watchAfterPaste(const PasteTarget &target)
{
    startDetached(arm(target), QStringLiteral("[AutoSendSuggestionController] watch"));
}

QCoro::Task<void> AutoSendSuggestionController::arm(PasteTarget target)
{
    stopWatching();
    const quint64 generation = m_generation;
    QPointer<AutoSendSuggestionController> self(this);
    const bool focused = co_await m_s.controller.isTargetFocused(target);
    if (!self || generation != m_generation || !focused)
        co_return;
    if (!m_s.applications.isRunning(target.pid))
        co_return;
    const RunningApplication &app = target.application;
    if (app.desktopId.isEmpty() || app.name.isEmpty())
        co_return;
    const std::optional<QString> host = co_await m_s.controller.browserPageHost(target);
    if (!self || generation != m_generation)
        co_return;
    const QString appID = host ? app.desktopId + QLatin1Char('|') + *host : app.desktopId;
    if (m_s.settings.shouldAutoSubmit(app.name, host))
        co_return;
    if (m_offered.contains(appID))
        co_return;
    if (settings::read(m_s.defaults, insertionsettings::kAutoSendSuggestionDismissedApps).contains(appID))
        co_return;
    const double now = uptime();
    m_tracker.prune(now);
    m_tracker.pending = std::make_pair(appID, now);
    const QString displayName = host ? *host : app.name;

    m_focusTimer = m_s.scheduler.schedule(100, this, [this, target, generation] {
        startDetached(checkFocus(target, generation), QStringLiteral("[AutoSendSuggestionController] focus check"));
    });
    const QString appName = app.name;
    const QString iconName = app.desktopId;
    m_monitoring = m_s.monitor.start([self, target, appID, appName, host, displayName, iconName](const InputEvent &e) {
        if (self)
            self->handle(e, target, appID, appName, host, displayName, iconName);
    });
    m_expiry = m_s.scheduler.schedule(2000, this, [this] {
        m_expiry = 0;
        stopWatching();
    });
}

QCoro::Task<void> AutoSendSuggestionController::checkFocus(PasteTarget target, quint64 generation)
{
    m_focusTimer = 0;
    QPointer<AutoSendSuggestionController> self(this);
    const bool focused = co_await m_s.controller.isTargetFocused(target);
    if (!self || generation != m_generation)
        co_return;
    if (!focused) {
        stopWatching();
        co_return;
    }
    m_focusTimer = m_s.scheduler.schedule(100, this, [this, target, generation] {
        startDetached(checkFocus(target, generation), QStringLiteral("[AutoSendSuggestionController] focus check"));
    });
}

void AutoSendSuggestionController::handle(const InputEvent &event, const PasteTarget &target, const QString &appID,
                                          const QString &appName, const std::optional<QString> &host,
                                          const QString &displayName, const QString &iconName)
{
    // Keys a program sent (our own paste and Return among them) neither count
    // nor end the watch.
    if (event.synthetic)
        return;
    const std::optional<RunningApplication> front = m_s.applications.frontmost();
    const bool manualSend = event.kind == InputEvent::Kind::KeyDown
        && (event.key == InputEvent::Key::Return || event.key == InputEvent::Key::KeypadEnter) && !event.autoRepeat
        && !event.modified && front && front->pid == target.pid;
    if (!manualSend) {
        stopWatching();
        return;
    }
    const bool offer = m_tracker.recordManualSend(appID, double(event.timeMs) / 1000.0);
    stopWatching();
    if (offer && !m_s.settings.shouldAutoSubmit(appName, host)) {
        m_offered.insert(appID);
        Q_EMIT offerRequested(QStringLiteral("Auto Enter in ") + displayName + QStringLiteral("?"), host, appName,
                              displayName, iconName);
    }
}

void AutoSendSuggestionController::turnOnAutoEnter(const std::optional<QString> &site, const QString &appName,
                                                   const QString &displayName, const QString &iconName)
{
    AppSettings &s = m_s.settings;
    Snapshot snap;
    snap.site = site;
    snap.appName = appName;
    snap.wasEnabled = s.autoSubmitEnabled();
    const std::optional<QString> host = normalizedHost(site);
    if (site) {
        snap.wasListed = host && s.autoSubmitSites().contains(*host);
        s.setAutoSubmitForSiteOf(true, site);
    } else {
        snap.wasListed = AppSettings::containsApp(appName, s.autoSubmitAppNames());
        s.setAutoSubmitForApp(true, appName);
    }
    s.setAutoSubmitEnabled(true);
    s.save();
    snap.appsAfter = s.autoSubmitAppNames();
    snap.sitesAfter = s.autoSubmitSites();
    if (site)
        snap.limitKey = host ? std::optional<QString>(AppSettings::kSiteKeyPrefix + *host) : std::nullopt;
    else if (const auto folded = AppSettings::foldedAppKey(appName))
        snap.limitKey = AppSettings::kAppKeyPrefix + *folded;
    snap.previousLimit = s.wordLimit(snap.limitKey);
    Q_EMIT autoEnterTurnedOn(QStringLiteral("Auto Enter on for ") + displayName, displayName, snap, iconName);
}

void AutoSendSuggestionController::undoTurnOn(const Snapshot &snap)
{
    AppSettings &s = m_s.settings;
    const bool listsUnchanged = s.autoSubmitAppNames() == snap.appsAfter && s.autoSubmitSites() == snap.sitesAfter;
    if (snap.site)
        s.setAutoSubmitForSiteOf(snap.wasListed, snap.site);
    else
        s.setAutoSubmitForApp(snap.wasListed, snap.appName);
    if (listsUnchanged) {
        s.setAutoSubmitEnabled(snap.wasEnabled);
        s.save();
    }
    if (snap.limitKey) {
        AutoEnterWordLimits limits = s.autoSubmitWordLimits();
        if (snap.previousLimit)
            limits.insert(*snap.limitKey, *snap.previousLimit);
        else
            limits.remove(*snap.limitKey);
        s.setAutoSubmitWordLimits(limits);
        s.save();
    }
    Q_EMIT preferenceRestored(QStringLiteral("Preference restored"));
}

#include "moc_AutoSendSuggestionController.cpp"
