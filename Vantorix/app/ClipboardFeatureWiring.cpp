#include "app/ClipboardFeatureWiring.h"
#include "app/ClipboardAIWiring.h"

#include "desktop/DesktopNavigation.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/ClipboardStoreWiring.h"
#include "app/FloatingBarWiring.h"
#include "app/HotkeyWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "Holdwell/store/core/HoldwellConfig.h"
#include "account/PermissionHelpController.h"
#include "clipboard/ClipboardFeatureCoordinator.h"
#include "clipboard/views/ClipboardPanelWindowsHost.h"
#include "clipboard/views/ClipboardSettingsSection.h"
#include "foundation/FileLog.h"
#include "foundation/ToastType.h"
#include "hotkeys/HotkeyHandler.h"
#include "hotkeys/HotkeyRecorder.h"
#include "insertion/AppSettings.h"
#include "insertion/BrowserPage.h"
#include "pipeline/ContentViewModel.h"
#include "settings/AppIconLookup.h"
#include "settings/core/SettingsSectionSlots.h"
#include "shell/FeatureRoles.h"

#include "platform/FrontmostApplication.h"
#include "platform/OnDemandEventMonitorSource.h"
#include "platform/ScreenProvider.h"
#include "platform/SystemControl.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/WindowSurfaces.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/DistributedNotifications.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace wiring {

namespace {

constexpr double kNoticeSeconds = 4;

class ClipboardFeature : public Feature, public shellroles::ClipboardPanels {
public:
    ClipboardFeature(AppServices &app, std::shared_ptr<ClipboardStoreParts> store,
                     std::shared_ptr<ClipboardAskAI> askAI, TrayDictation &dictation)
        : m_app(app), m_store(std::move(store)), m_keptAskAI(std::move(askAI)), m_dictation(dictation),
          m_askAI(clipboardAskAIParts(*m_keptAskAI))
    {
        ClipboardFeature *self = this;
        m_app.settingsSections().set(SettingsSlot::Clipboard, [self] { return self->settingsSection(); });
    }

    ~ClipboardFeature() override
    {
        m_app.settingsSections().set(SettingsSlot::Clipboard, {});
        m_coordinator.reset();
        m_windows.reset();
    }

    QString name() const override { return QStringLiteral("clipboard feature"); }

    void start() override
    {
        if (m_coordinator)
            return;
        DictationShell *shell = m_dictation.shell();
        if (!shell || !shell->hotkeys || !shell->hotkeys->clipboardKeys) {
            verboseLog(QStringLiteral("[ClipboardFeatureWiring] the clipboard keys are not available"));
            return;
        }
        AppServices &app = m_app;
        ClipboardStoreParts &store = *m_store;
        applyItemCap(store);

        const bool onDesktop = QGuiApplication::platformName() == QLatin1String("xcb");
        if (onDesktop) {
            auto dbus = std::make_unique<DBusDistributedNotifications>();
            m_siblings = std::move(dbus);
            m_pointerEvents = std::make_unique<OnDemandEventMonitorSource>(
                [clock = &app.clock()]() -> std::unique_ptr<EventMonitorSource> {
                    auto x = std::make_unique<XInputEventMonitorSource>(*clock);
                    if (!x->isAvailable())
                        return nullptr;
                    return x;
                });
        } else {
            m_siblings = std::make_unique<NoDistributedNotifications>();
            m_pointerEvents = std::make_unique<UnavailableEventMonitorSource>();
        }

        ClipboardFeature *self = this;
        ClipboardPanelWindowsHost::Services host{app.screens(), &app.windowSurfaces(), app.clock()};
        host.shortVersion = QCoreApplication::applicationVersion();
        host.hotkeys = shell->hotkeys->grabber.get();
        host.closePanels = [self] {
            if (self->m_coordinator)
                self->m_coordinator->closePanels();
        };
        m_windows = std::make_unique<ClipboardPanelWindowsHost>(host);

        ClipboardFeatureCoordinator::Services s{app.settings(),   *shell->hotkeys->clipboardKeys,
                                                store.manager(),  app.frontmostApplication(),
                                                app.keySender(),  app.screens(),
                                                *m_pointerEvents, *m_siblings,
                                                app.scheduler(),  *m_windows};
        s.ownPid = QCoreApplication::applicationPid();
        s.askAI = m_askAI;
        ClipboardStoreParts *parts = &store;
        s.pausePolling = [parts] {
            if (ClipboardMonitor *monitor = parts->existingMonitor())
                monitor->pausePolling();
        };
        s.resumePolling = [parts] {
            if (ClipboardMonitor *monitor = parts->existingMonitor())
                monitor->resumePolling();
        };
        const qint64 ownPid = s.ownPid;
        s.pageHost = [ownPid, &app](RunningApplication) {
            // Read while the panel opens, when the browser is still the active window.
            return browserpage::frontmostHost(app.accessibility(), app.frontmostApplication(), ownPid);
        };
        TrayDictation *dictation = &m_dictation;
        s.openKeyPermissionHelp = [dictation] {
            if (DictationShell *d = dictation->shell(); d && d->account)
                d->account->permissionHelp().show(PrivacyPane::Accessibility);
        };
        s.openSettings = [dictation] {
            if (DictationShell *d = dictation->shell(); d && d->navigation)
                d->navigation->open(AppTab::Settings);
            else
                verboseLog(QStringLiteral("[ClipboardFeatureWiring] desktop pages: not available"));
        };
        s.tell = [dictation](const QString &text) {
            if (DictationShell *d = dictation->shell(); d && d->viewModel)
                d->viewModel->showToastMessage(text, ToastType::Info, kNoticeSeconds);
        };
        m_coordinator = std::make_unique<ClipboardFeatureCoordinator>(s);
        m_coordinator->setup();
    }

    Busy busy() const override { return m_askAI.stream && m_askAI.stream->isStreaming() ? Busy::Busy : Busy::No; }

    bool clipboardOperation(const QString &operation) override
    {
        if (!m_coordinator)
            return true;
        return !m_coordinator->operation(operation);
    }

    ClipboardFeatureCoordinator *coordinator() const { return m_coordinator.get(); }

private:
    // The history keeps as many items as the user chose.
    void applyItemCap(ClipboardStoreParts &store)
    {
        AppSettings *settings = &m_app.settings();
        HoldwellConfig::setMaxHistoryItems([settings] { return int(settings->maxHistoryItems()); });
        ClipboardManager *manager = &store.manager();
        QObject::connect(settings, &AppSettings::maxHistoryItemsChanged, manager,
                         [manager] { manager->applyItemLimit(); });
        manager->applyItemLimit();
    }

    QWidget *settingsSection()
    {
        DictationShell *shell = m_dictation.shell();
        if (!shell || !shell->hotkeys || !shell->hotkeys->clipboardKeys)
            return nullptr;
        if (!m_recorder)
            m_recorder = std::make_unique<HotkeyRecorder>(m_app.settings(), *shell->hotkeys->clipboardKeys);
        ClipboardFeature *self = this;
        ClipboardSettingsSection::Actions actions;
        actions.showHistoryPanel = [self] { self->clipboardOperation(QStringLiteral("showPanel")); };
        actions.showAIPanel = [self] { self->clipboardOperation(QStringLiteral("showAIPanel")); };
        if (!m_icons)
            m_icons = std::make_unique<AppIconLookup>(m_app.systemControl());
        return new ClipboardSettingsSection(m_app.settings(), m_store->manager(), *m_recorder, actions, m_icons.get(),
                                            &m_app.siteFavicons());
    }

    AppServices &m_app;
    std::shared_ptr<ClipboardStoreParts> m_store;
    std::shared_ptr<ClipboardAskAI> m_keptAskAI; // the answer the panels' parts use
    TrayDictation &m_dictation;
    askai::Parts m_askAI;
    std::unique_ptr<DistributedNotifications> m_siblings;
    std::unique_ptr<EventMonitorSource> m_pointerEvents;
    std::unique_ptr<HotkeyRecorder> m_recorder;
    std::unique_ptr<AppIconLookup> m_icons; // Auto-Enter's application and site icons
    std::unique_ptr<ClipboardPanelWindowsHost> m_windows;
    std::unique_ptr<ClipboardFeatureCoordinator> m_coordinator;
};

} // namespace

std::unique_ptr<Feature> clipboardFeature(const FeatureContext &context, std::shared_ptr<ClipboardStoreParts> store,
                                          std::shared_ptr<ClipboardAskAI> askAI)
{
    return std::make_unique<ClipboardFeature>(context.services, std::move(store), std::move(askAI), context.dictation);
}

ClipboardFeatureCoordinator *clipboardCoordinatorOf(Feature &feature)
{
    auto *f = dynamic_cast<ClipboardFeature *>(&feature);
    return f ? f->coordinator() : nullptr;
}

} // namespace wiring
