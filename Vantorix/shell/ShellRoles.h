#pragma once
// What the application delegate needs of the desktop pieces it drives, as
// small roles. The tray application gives it real ones (views, other
// subsystems); each role also has a "not available" form that logs (verbose)
// that it is missing and does nothing, so an unwired piece is visible.

#include "desktop/Navigation.h"
#include "platform/NotificationName.h"

#include <QString>
#include <functional>
#include <optional>

class ContentViewModel;
class TakeControl;
struct VantorixConnectSession;

namespace shellroles {

// The tray menu's "Hover Inspector": shows the hover inspector, or closes it
// when its information panel is up.
inline const notifications::Name<> kToggleHoverInspector{QStringLiteral("ToggleHoverInspector")};

// The status item in the system tray.
class StatusItem {
public:
    virtual ~StatusItem() = default;
    // Creates the item; false when the desktop has no tray.
    virtual bool create() = 0;
    virtual void remove() = 0;
    virtual bool exists() const = 0;
    virtual void setBadge(bool on) = 0;
    // Pops up a freshly built status menu at the item (returns at once).
    virtual void popUpMenu() = 0;
};

// The popover window under the status item.
class Popover {
public:
    virtual ~Popover() = default;
    virtual bool isShown() const = 0;
    virtual void show() = 0;
    // animated: the closing animation (the application's own close uses it).
    virtual void close(bool animated) = 0;
    virtual void hideEverything() = 0; // orders out every window of the application
};

// A monitor of clicks in other applications.
class OutsideClickMonitor {
public:
    virtual ~OutsideClickMonitor() = default;
    virtual void start(std::function<void()> onClick) = 0;
    virtual void stop() = 0;
};

// The floating bar window and its status.
class FloatingBar {
public:
    virtual ~FloatingBar() = default;
    virtual void showBar() = 0;
    virtual void close() = 0;
    virtual bool exists() const = 0;
    virtual void flashLimitReached() = 0;
    virtual void refresh() = 0;
    virtual void showDemo(double seconds) = 0;
};

// Notification cards (toasts and the example card).
class NotificationCards {
public:
    virtual ~NotificationCards() = default;
    // The card's identifier, or nothing when no card could be shown.
    virtual std::optional<QString> post(const QString &message) = 0;
    virtual void dismiss(const QString &id) = 0;
    virtual void showExample() = 0;
    // True when the cards follow the dictation toasts by themselves (one card
    // per toast); the delegate then posts no toast cards of its own.
    virtual bool followsToasts() const { return false; }
};

// The desktop window and the panels it opens.
class WindowManager {
public:
    virtual ~WindowManager() = default;
    virtual void showMainWindow() = 0;
    virtual bool isMainWindowVisible() const = 0;
    virtual void showChatHub() = 0;
    virtual void
    showCompactSignIn(const QString &headline,
                      std::function<void(const VantorixConnectSession &, const QString &email)> onSignedIn) = 0;
    // The prompt that explains how to allow the microphone.
    virtual void showMicrophonePermissionPrompt() = 0;
};

// The global take keys.
class Hotkeys {
public:
    virtual ~Hotkeys() = default;
    struct Callbacks {
        std::function<void()> onStartRecording;
        std::function<void(std::optional<double>)> onStopRecording;
        std::function<void()> onCancelRecording;
        std::function<void(bool chat)> onRecordingModeChange;
    };
    virtual void start(Callbacks callbacks) = 0;
    virtual void stopMonitoring() = 0;
    virtual void unregisterHotKeys() = 0;
    virtual void resetTakeState() = 0;
};

// The dictation pipeline, made at the launch's "view model" step: its view
// model and the take keys' handlers.
class Dictation {
public:
    virtual ~Dictation() = default;
    virtual void make() = 0;
    // Null before make() and after release().
    virtual ContentViewModel *viewModel() const = 0;
    virtual TakeControl *takeControl() const = 0;
    // Connects the view model's callbacks (finished and partial transcripts,
    // idle capture, session invalidation); once.
    virtual void connectCallbacks() = 0;
    // Reads the application in front again (the one the Auto Enter row is about).
    virtual void refreshActiveAutoEnterTarget() = 0;
    // Takes the pipeline down (the quit's last step).
    virtual void release() = 0;
};

// ---- "not available" forms ------------------------------------------------------

void logNotAvailable(const QString &what);

class NoStatusItem : public StatusItem {
public:
    bool create() override
    {
        logNotAvailable(QStringLiteral("status item"));
        return false;
    }
    void remove() override {}
    bool exists() const override { return false; }
    void setBadge(bool) override {}
    void popUpMenu() override {}
};

class NoPopover : public Popover {
public:
    bool isShown() const override { return false; }
    void show() override { logNotAvailable(QStringLiteral("popover")); }
    void close(bool) override {}
    void hideEverything() override {}
};

class NoOutsideClickMonitor : public OutsideClickMonitor {
public:
    void start(std::function<void()>) override { logNotAvailable(QStringLiteral("outside-click monitor")); }
    void stop() override {}
};

class NoFloatingBar : public FloatingBar {
public:
    void showBar() override { logNotAvailable(QStringLiteral("floating bar")); }
    void close() override {}
    bool exists() const override { return false; }
    void flashLimitReached() override { logNotAvailable(QStringLiteral("floating bar flash")); }
    void refresh() override {}
    void showDemo(double) override { logNotAvailable(QStringLiteral("floating bar demo")); }
};

class NoNotificationCards : public NotificationCards {
public:
    std::optional<QString> post(const QString &) override
    {
        logNotAvailable(QStringLiteral("notification cards"));
        return std::nullopt;
    }
    void dismiss(const QString &) override {}
    void showExample() override { logNotAvailable(QStringLiteral("example notification")); }
};

class NoWindowManager : public WindowManager {
public:
    void showMainWindow() override { logNotAvailable(QStringLiteral("desktop window")); }
    bool isMainWindowVisible() const override { return false; }
    void showChatHub() override { logNotAvailable(QStringLiteral("chat hub")); }
    void showCompactSignIn(const QString &,
                           std::function<void(const VantorixConnectSession &, const QString &)>) override
    {
        logNotAvailable(QStringLiteral("sign-in panel"));
    }
    void showMicrophonePermissionPrompt() override { logNotAvailable(QStringLiteral("microphone permission prompt")); }
};

class NoNavigation : public Navigation {
public:
    void open(AppTab tab, PageRequest) override { logNotAvailable(QStringLiteral("desktop pages")); }
};

class NoHotkeys : public Hotkeys {
public:
    void start(Callbacks) override { logNotAvailable(QStringLiteral("global hotkeys")); }
    void stopMonitoring() override {}
    void unregisterHotKeys() override {}
    void resetTakeState() override {}
};

class NoDictation : public Dictation {
public:
    void make() override { logNotAvailable(QStringLiteral("view model")); }
    ContentViewModel *viewModel() const override { return nullptr; }
    TakeControl *takeControl() const override { return nullptr; }
    void connectCallbacks() override {}
    void refreshActiveAutoEnterTarget() override { logNotAvailable(QStringLiteral("active Auto Enter target")); }
    void release() override {}
};

} // namespace shellroles
