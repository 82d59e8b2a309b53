#pragma once
// The floating help that leads the user to the system's privacy settings:
// show(pane) opens the settings program and a small panel beside its window
// that names the setting to turn on. While the panel is up, a poll every half
// second announces "VantorixPermissionsDidRefresh", closes the panel once the
// permission is granted (one granted already when shown keeps it: the user
// asked where that setting is) and otherwise keeps it placed and shown only while
// the settings program or this application is in front.
//
// The panel itself is a HelpPanelHost (a widget in the views target), created
// on first show and reused. Main thread only; show() may be called from any
// thread and always runs later on the main thread.

#include "account/PrivacyPane.h"

#include "platform/Clock.h"

#include <QList>
#include <QObject>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class NotificationCenter;
class Permissions;
class PrivacySettings;

class HelpPanelHost {
public:
    virtual ~HelpPanelHost() = default;
    virtual QRect frame() const = 0;
    virtual void setFrame(const QRect &frame) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
};

class PermissionHelpController : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 500;
    static constexpr int kPanelWidth = 440;
    static constexpr int kPanelHeight = 108;

    struct Screen {
        QRect frame;
        QRect visible; // without panels and docks
    };
    struct Hooks {
        // Makes the panel (called once, at the first show).
        std::function<std::unique_ptr<HelpPanelHost>(PermissionHelpController &)> makePanel;
        // The screens, the main one first.
        std::function<QList<Screen>()> screens;
    };

    PermissionHelpController(Hooks hooks, Permissions &permissions, PrivacySettings &settings,
                             NotificationCenter &notifications, Scheduler &scheduler, QObject *parent = nullptr);
    ~PermissionHelpController() override;

    // Any thread; runs on the main thread later.
    void show(PrivacyPane pane);
    void hide();

    PrivacyPane pane() const { return m_pane; }
    // Whether the last show opened the desktop's settings program; the panel
    // points at it only then.
    bool settingsOpened() const { return m_settingsOpened; }
    HelpPanelHost *panel() const { return m_panel.get(); }
    bool isPolling() const { return m_timer != 0; }

    // The panel's frame (y downwards) beside an optional settings window,
    // within a screen's visible frame.
    static QRect panelFrame(const std::optional<QRect> &settingsWindow, const QRect &visible);

    // One poll, as the timer runs it.
    void poll();
    void place();

Q_SIGNALS:
    void paneChanged();

private:
    void showNow(PrivacyPane pane);
    void armTimer();

    Hooks m_hooks;
    Permissions &m_permissions;
    PrivacySettings &m_settings;
    NotificationCenter &m_notifications;
    Scheduler &m_scheduler;
    PrivacyPane m_pane = PrivacyPane::Accessibility;
    bool m_settingsOpened = true;
    bool m_grantedWhenShown = false;
    std::unique_ptr<HelpPanelHost> m_panel;
    Scheduler::TimerId m_timer = 0;
};
