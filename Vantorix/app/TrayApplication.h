#pragma once
// The tray application put together: the status item, the popover and its
// content, the status menu, the updater and the single-instance socket around
// one AppDelegate, with the services of the other subsystems as far as they
// exist. main() and the whole-program tests build the same object.

#include "shell/AppDelegate.h"

#include "platform/OnDemandEventMonitorSource.h"

#include <QObject>
#include <QString>
#include <memory>

class AppDeactivationMonitor;
class AppServices;
class DictationHotkeys;
class MenuBarView;
class PipelineCards;
class PipelineFloatingBar;
class PipelineNavigation;
class PipelineWindowManager;
class PopoverWindow;
class SingleInstance;
class StatusMenu;
class TrayStatusItem;
class UpdateEngine;
namespace wiring {
struct DictationShell;
class RunningDelegate;
class TrayDictation;
}

class TrayApplication : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString executable;
        QString executableDir;
        qint64 pid = 0;
        SingleInstance *singleInstance = nullptr;
        bool headless = false; // settings in memory: writes no file outside its data
        QStringList runArguments; // what a restart passes on (--headless, --local-server …)
        // Opens the source of other applications' clicks each time the
        // popover shows; unset: XInput 2 on an X11 display.
        OnDemandEventMonitorSource::Opener openClickEvents;
    };
    // The services outlive the application object.
    TrayApplication(AppServices &app, Options options, QObject *parent = nullptr);
    ~TrayApplication() override;

    // The launch sequence; returns at once.
    void launch();
    // The application's quit path: the visible parts, then the clean-up; once.
    void terminate();

    AppDelegate &delegate() { return *m_delegate; }
    TrayStatusItem *statusItem() const { return m_statusItem.get(); }
    PopoverWindow *popover() const { return m_popover; }
    StatusMenu *statusMenu() const { return m_statusMenu; }
    UpdateEngine *updates() const { return m_updates; }
    // The running pipeline; null before the launch made it and after the quit.
    wiring::DictationShell *dictation() const;
    // Connects the "vantorix:" links and the second starts (the launch's URL handler step).
    void registerUrlHandler();

private:
    bool isSignedIn() const;

    AppServices &m_app;
    Options m_options;
    // The delegate once its launch has begun (the pipeline's and the command mode's windows).
    std::unique_ptr<wiring::RunningDelegate> m_running;
    std::unique_ptr<TrayStatusItem> m_statusItem;
    std::unique_ptr<shellroles::OutsideClickMonitor> m_outsideClicks;
    std::unique_ptr<DictationHotkeys> m_hotkeys;
    std::unique_ptr<PipelineFloatingBar> m_floatingBar;
    std::unique_ptr<PipelineCards> m_cards;
    std::unique_ptr<PipelineWindowManager> m_windows;
    std::unique_ptr<PipelineNavigation> m_navigation;
    PopoverWindow *m_popover = nullptr;
    MenuBarView *m_menuBarView = nullptr;
    StatusMenu *m_statusMenu = nullptr;
    UpdateEngine *m_updates = nullptr;
    // The pipeline goes right after the delegate, whose features use it.
    std::unique_ptr<wiring::TrayDictation> m_dictation;
    std::unique_ptr<AppDelegate> m_delegate;
    bool m_quitting = false;
};
