#include "app/ClipboardStoreWiring.h"

#include "app/AppServices.h"

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "app/HeapRelease.h"
#include "app/FeatureContext.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/ClipboardUsageTracker.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "Holdwell/store/core/ClipboardCopySource.h"
#include "foundation/FileLog.h"
#include "insertion/AppSettings.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/linux/EnchantSpellChecker.h"

namespace wiring {

namespace {
// Where a secret was copied: the application in front and its window's title.
std::optional<QString> secretCopySource(FrontmostApplication &applications, const WindowSurfaces &surfaces)
{
    const std::optional<RunningApplication> front = applications.frontmost();
    if (!front)
        return std::nullopt;
    const QString title = front->window ? surfaces.windowTitle(front->window) : QString();
    const auto text = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); };
    return ClipboardCopySource::label(text(front->name), text(front->desktopId), text(title));
}

// Who made the clipboard's content, asked of the X server (a copy by a tool
// without a window is not the application in front).
std::optional<RunningApplication> clipboardOwner(FrontmostApplication &applications)
{
    if (auto *x11 = dynamic_cast<LinuxFrontmostApplication *>(&applications))
        return x11->clipboardOwner();
    return std::nullopt;
}
} // namespace

ClipboardStoreParts::ClipboardStoreParts(AppServices &app) : m_app(app) {}

ClipboardStoreParts::~ClipboardStoreParts()
{
    m_monitor.reset();
    m_heapRelease.reset();
    m_manager.reset();
    m_usage.reset();
    m_spelling.reset();
}

ClipboardManager &ClipboardStoreParts::manager()
{
    if (m_manager)
        return *m_manager;
    m_manager = std::make_unique<ClipboardManager>(
        ClipboardManager::Services{m_app.clock(), m_app.scheduler(), m_app.pasteboard(), &m_app.keySender()});
    // The usage counts live beside this application's own clipboard files.
    m_usage = std::make_unique<ClipboardUsageTracker>(m_app.clock(), m_app.scheduler(),
                                                      HoldwellConfig::userDataFolder() + QLatin1Char('/')
                                                          + HoldwellConfig::storageFolderName());
    ClipboardManager *manager = m_manager.get();
    ClipboardUsageTracker *usage = m_usage.get();
    QObject::connect(
        manager, &ClipboardManager::copyCounted, manager,
        [usage](const ClipboardItem &item, const std::optional<QString> &source) { usage->recordCopy(item, source); });
    QObject::connect(manager, &ClipboardManager::pasteCounted, manager,
                     [usage](const ClipboardItem &item) { usage->recordPaste(item); });
    QObject::connect(manager, &ClipboardManager::itemForgotten, manager,
                     [usage](const ClipboardItem &item) { usage->forget(item); });
    QObject::connect(manager, &ClipboardManager::allForgotten, manager, [usage] { usage->forgetAll(); });
    QObject::connect(manager, &ClipboardManager::historyRead, manager,
                     [usage](const QList<ClipboardItem> &rows) { usage->retainRecords(rows); });
    return *m_manager;
}

ClipboardUsageTracker &ClipboardStoreParts::usageTracker()
{
    manager();
    if (!m_spelling) {
        m_spelling = std::make_unique<EnchantSpellChecker>();
        m_usage->setSpellChecker(m_spelling.get());
    }
    return *m_usage;
}

ClipboardProjectsHub &ClipboardStoreParts::projectsHub()
{
    if (!m_projectsHub)
        m_projectsHub = std::make_unique<ClipboardProjectsHub>();
    return *m_projectsHub;
}

ClipboardMonitor &ClipboardStoreParts::monitor()
{
    if (!m_monitor) {
        m_monitor = std::make_unique<ClipboardMonitor>(ClipboardMonitor::Services{
            m_app.pasteboard(), m_app.frontmostApplication(), manager(), m_app.clock(), m_app.scheduler(),
            [app = &m_app] { return secretCopySource(app->frontmostApplication(), app->windowSurfaces()); },
            [app = &m_app] { return clipboardOwner(app->frontmostApplication()); }});
        // What reading a copy too large to keep took goes back to the system.
        m_heapRelease = std::make_unique<HeapRelease>(m_app.scheduler(), HeapRelease::processHooks());
        QObject::connect(m_monitor.get(), &ClipboardMonitor::largeCopySkipped, m_monitor.get(),
                         [release = m_heapRelease.get()] { release->releaseWhenQuiet(); });
    }
    return *m_monitor;
}

namespace {

class ClipboardMonitorFeature : public Feature {
public:
    explicit ClipboardMonitorFeature(std::shared_ptr<ClipboardStoreParts> parts)
        : m_kept(std::move(parts)), m_parts(*m_kept)
    {}
    QString name() const override { return QStringLiteral("clipboard monitor"); }
    void start() override
    {
        AppSettings &settings = m_parts.app().settings();
        m_follow = std::make_unique<QObject>();
        QObject::connect(&settings, &AppSettings::clipboardHistoryEnabledChanged, m_follow.get(),
                         [this](bool on) { apply(on); });
        apply(settings.clipboardHistoryEnabled());
    }
    void stop() override
    {
        m_follow.reset();
        if (ClipboardMonitor *monitor = m_parts.existingMonitor())
            monitor->stopMonitoring();
    }

private:
    // Copies are recorded only while the user has the history on.
    void apply(bool on)
    {
        verboseLog(QStringLiteral("[ClipboardStoreWiring] clipboard history %1").arg(on ? "on" : "off"));
        if (on)
            m_parts.monitor().startMonitoring();
        else if (ClipboardMonitor *monitor = m_parts.existingMonitor())
            monitor->stopMonitoring();
    }

    std::shared_ptr<ClipboardStoreParts> m_kept;
    ClipboardStoreParts &m_parts;
    std::unique_ptr<QObject> m_follow;
};

class ClipboardHistoryFeature : public Feature, public SharedClipboardStore {
public:
    explicit ClipboardHistoryFeature(std::shared_ptr<ClipboardStoreParts> parts)
        : m_kept(std::move(parts)), m_parts(*m_kept)
    {}
    QString name() const override { return QStringLiteral("clipboard history"); }
    std::shared_ptr<ClipboardStoreParts> clipboardStore() const override { return m_kept; }
    bool hasSomethingToStop() const override { return m_parts.app().settings().clearHistoryOnQuit(); }
    void stop() override
    {
        ClipboardManager &manager = m_parts.manager();
        manager.clearHistory();
        // The process ends right after: the store finishes the clear first.
        manager.waitForStore();
    }

private:
    std::shared_ptr<ClipboardStoreParts> m_kept;
    ClipboardStoreParts &m_parts;
};

class ClipboardPackage : public Feature {
public:
    explicit ClipboardPackage(AppServices &app) : m_app(app) {}
    QString name() const override { return QStringLiteral("clipboard package"); }
    void start() override
    {
        HoldwellConfig::setStorageFolderName(QStringLiteral("Vantorix/ClipboardHistory"));
        HoldwellConfig::enableSharedHistory(QStringLiteral("vantorix"));
        AppServices *app = &m_app;
        HoldwellConfig::setShouldDismissRecentOnPaste([app] { return app->settings().dismissRecentOnPaste(); });
    }

private:
    AppServices &m_app;
};

} // namespace

std::unique_ptr<Feature> clipboardPackageFeature(const FeatureContext &context)
{
    return std::make_unique<ClipboardPackage>(context.services);
}

std::unique_ptr<Feature> clipboardMonitorFeature(std::shared_ptr<ClipboardStoreParts> store)
{
    return std::make_unique<ClipboardMonitorFeature>(std::move(store));
}

std::unique_ptr<Feature> clipboardHistoryFeature(std::shared_ptr<ClipboardStoreParts> store)
{
    return std::make_unique<ClipboardHistoryFeature>(std::move(store));
}

} // namespace wiring
