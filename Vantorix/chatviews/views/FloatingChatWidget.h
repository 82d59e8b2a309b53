#pragma once
// The floating chat's content: expanded, a header with the employee, the
// "Open in main window", "Voice call", collapse and close actions and the
// message input; collapsed, a round bubble that drags the panel by any point
// and expands again on a double-click. FloatingChatController::kExpandDesktopChat
// expands it.
//
// The conversation itself (the selected employee's thread and the composer)
// is given by the owner with setConversation(); until then the input is an
// empty, disabled field.

#include "floatingbar/FloatingChatActions.h"
#include "floatingbar/FloatingChatMode.h"
#include "floatingbar/FocusRestoration.h"

#include "platform/Clock.h"

#include <QWidget>
#include <functional>
#include <optional>

class NotificationCenter;
class QLabel;
class QLineEdit;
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
    // The conversation shown between the header and the bottom (it replaces the input).
    void setConversation(QWidget *conversation);
    QWidget *conversation() const { return m_conversation; }
    WindowDragArea *bubble() const { return m_bubble; }

private:
    Actions m_actions;
    FloatingChatMode m_mode = FloatingChatMode::Expanded;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_expanded = nullptr;
    WindowDragArea *m_bubble = nullptr;
    QLabel *m_title = nullptr;
    QLineEdit *m_input = nullptr;
    QWidget *m_conversation = nullptr;
};
