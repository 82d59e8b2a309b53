#pragma once
// The floating chat: one panel, made on the first request and kept until the
// chat closes, either docked as a sidebar at the right screen edge (the
// desktop sidebar mode moves the other windows out of its way) or collapsed
// to an edge bubble that FloatingChatDrag moves, throws and drops. Opened and
// closed by the notices kOpenFloatingChat and kCloseFloatingChat; pops back
// into the desktop window and announces voice calls by notice too.
//
// The window manager owns it and is its Host. Frames are in ScreenProvider's
// y-up space. Main thread only.

#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/FloatingChatDrag.h"
#include "floatingbar/FloatingChatActions.h"
#include "floatingbar/FloatingChatMode.h"
#include "floatingbar/FloatingChatPanel.h"
#include "floatingbar/ManagedWindow.h"
#include "floatingbar/TrashPanel.h"

#include "platform/Clock.h"
#include "platform/NotificationName.h"
#include "platform/ScreenProvider.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class EmployeeChatSelection;
class NotificationCenter;
class WindowSurfaces;

// What kOpenFloatingChat asks for: the floating chat for that employee (none:
// the one selected), or with popIntoMain the employee's conversation in the
// desktop window instead.
struct FloatingChatRequest {
    std::optional<QString> employeeId;
    bool popIntoMain = false;
};

// A voice call asked for with an employee (the empty text: none selected).
struct EmployeeVoiceCall {
    QString employeeId;
};

class FloatingChatController : public QObject {
    Q_OBJECT
public:
    using Actions = FloatingChatActions;

    // What the chat needs of the window manager around it.
    class Host {
    public:
        virtual ~Host() = default;
        // Without a view model the chat does not open.
        virtual bool canOpenFloatingChat() const = 0;
        // The application's own windows the sidebar moves aside: the desktop
        // window and the Chat Hub, whichever exist.
        virtual QList<ManagedWindow *> ownWindows() const = 0;
        virtual void showMainWindow() = 0;
    };

    static constexpr int kCollapseMs = 280;

    static inline const notifications::Name<FloatingChatRequest> kOpenFloatingChat{QStringLiteral("OpenFloatingChat")};
    static inline const notifications::Name<> kCloseFloatingChat{QStringLiteral("CloseFloatingChat")};
    static inline const notifications::Name<EmployeeVoiceCall> kStartEmployeeVoiceCall{
        QStringLiteral("StartEmployeeVoiceCall")};
    // Posted when the chat is shown; its panel expands from the bubble.
    static inline const notifications::Name<> kExpandDesktopChat{QStringLiteral("Vantorix.expandDesktopChat")};

    struct Services {
        ScreenProvider *screens = nullptr; // required
        NotificationCenter *notifications = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required (other applications' windows)
        qint64 ownPid = 0;
        EmployeeChatSelection *employees = nullptr; // required
        // Unset: the floating chat is not available.
        std::function<std::shared_ptr<FloatingChatPanel>(Actions)> makePanel;
        std::function<std::shared_ptr<TrashPanel>(const QRectF &frame)> makeTrashPanel;
    };

    FloatingChatController(Services services, Host &host, QObject *parent = nullptr);
    ~FloatingChatController() override;

    void show(const std::optional<QString> &employeeId);
    void close();
    void setMode(FloatingChatMode mode);
    void popIntoMain();
    void startVoiceCall();
    // The window manager tears its windows down, having ended the sidebar
    // mode first: the rest of close(), the panel dropped at once.
    void takeDown();

    FloatingChatPanel *panel() const { return m_panel.get(); }
    DesktopSidebarController &sidebar() { return m_sidebar; }
    FloatingChatDrag &drag() { return m_drag; }
    const FloatingChatDrag &drag() const { return m_drag; }
    EmployeeChatSelection &employees() { return *m_s.employees; }

private:
    void observeNotifications();
    std::shared_ptr<FloatingChatPanel> makePanel();
    std::optional<ScreenInfo> panelScreen() const; // its screen, else the main one
    void endDragAndPanel();

    Services m_s;
    Host &m_host;
    std::shared_ptr<FloatingChatPanel> m_panel;
    DesktopSidebarController m_sidebar;
    FloatingChatDrag m_drag;
};
