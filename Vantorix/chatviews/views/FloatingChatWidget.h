#pragma once
// The floating chat's content. Expanded: a header with the employee's chip
// (the conversation's own), the collapse and close buttons, and the
// conversation. Collapsed: the employee's round avatar with its unread badge,
// which drags the panel by any point and expands again on a double-click;
// its context menu opens the conversation in the main window, asks for a
// voice call, switches the employee or closes the chat.
// FloatingChatController::kExpandDesktopChat expands it.
//
// The conversation itself (the selected employee's thread and the composer)
// is given by the owner with setConversation(); until then the input is an
// empty, disabled field and the bubble a plain circle.

#include "floatingbar/FloatingChatActions.h"
#include "floatingbar/FloatingChatMode.h"
#include "floatingbar/FocusRestoration.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class EmployeeChatStore;
class FloatingChatBubble;
class FloatingChatIconButton;
class NotificationCenter;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedLayout;
class WindowDragArea;

class FloatingChatWidget : public QWidget {
    Q_OBJECT
public:
    using Actions = FloatingChatActions;
    // focusedInputs: the program's inputs that restore their focus.
    FloatingChatWidget(Actions actions, NotificationCenter &notifications, FocusRestoration::Inputs &focusedInputs,
                       Clock &clock, Scheduler &scheduler, QWidget *parent = nullptr);

    FloatingChatMode mode() const { return m_mode; }
    // The mode as the panel shows it; tells the owner only when the user changed it.
    void setMode(FloatingChatMode mode, bool byUser);
    // The header's name while no conversation is shown (the conversation names the employee itself).
    void setEmployee(const std::optional<QString> &employeeName);

    QLineEdit *input() const { return m_input; }
    // The conversation shown between the header and the bottom (it replaces
    // the input). An employee chat brings the employees: the bubble shows the
    // selected one and the menu lists them all.
    void setConversation(QWidget *conversation);
    QWidget *conversation() const { return m_conversation; }
    WindowDragArea *bubble() const { return m_bubble; }
    FloatingChatBubble *bubbleView() const { return m_bubbleView; }
    FloatingChatIconButton *collapseButton() const { return m_collapse; }
    FloatingChatIconButton *closeButton() const { return m_close; }
    // The collapsed bubble's context menu, made anew for each showing (the caller's).
    QMenu *makeBubbleMenu(QWidget *parent);
    // An employee chosen in the bubble's menu: selected and marked read.
    void selectEmployee(const QString &id);
    // The shown mode's own: the 72-point bubble is not held to the sidebar's minimum.
    QSize minimumSizeHint() const override;

private:
    void refreshBubble();

    Actions m_actions;
    FloatingChatMode m_mode = FloatingChatMode::Expanded;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_expanded = nullptr;
    QWidget *m_header = nullptr;
    WindowDragArea *m_bubble = nullptr;
    FloatingChatBubble *m_bubbleView = nullptr;
    FloatingChatIconButton *m_collapse = nullptr;
    FloatingChatIconButton *m_close = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_input = nullptr;
    QWidget *m_conversation = nullptr;
    // What the conversation's input restores its focus with.
    FocusRestoration::Inputs &m_focusedInputs;
    Clock &m_clock;
    Scheduler &m_scheduler;
    QPointer<EmployeeChatStore> m_store;
};
