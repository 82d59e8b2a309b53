#pragma once
// What the AI Employee page decides: whether there is an employee to talk to
// (else the page is the empty state), which one (the store's selection, else
// the first), whether the composer's text may go out, and sending it through
// the employees' typed chat. changed() follows the employees, their threads,
// the selection and the chat's waiting and failures; replyGrew() tells of a
// reply of the shown thread whose text only grew.

#include "chat/AIEmployee.h"
#include "chatviews/ChatModelPicker.h"
#include "chatviews/EmployeeChatRequest.h"

#include "agent/core/AgentToolCall.h"
#include "foundation/ChatMessage.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class EmployeeChatStore;
class EmployeeTextChat;

namespace employeechat {
// The status line's label ("Typing…", "Error" …); none while idle.
std::optional<QString> statusLabel(EmployeeStatus status);
// "Message <name>…".
QString composerPlaceholder(const QString &name);
// The user's own message: the role is exactly "user" (any other, "User"
// too, is a reply).
bool isOwnMessage(const QString &role);
// The floating chat's employee switcher, one line per employee in display
// order: the store's selected one checked, a divider after each but the last.
struct SwitcherLine {
    AIEmployee employee;
    bool selected = false;
    bool dividerAfter = false;
};
QList<SwitcherLine> switcherLines(const QList<AIEmployee> &employees, const std::optional<QString> &selectedId);
// Text with something besides white space.
bool isSendable(const QString &text);
// The colours of texts that lie straight on a backdrop (the Chat Hub's dark
// material, say): light ones on a dark backdrop, dark ones on a light one,
// the secondary a step towards the backdrop, both readable on it.
struct TextColours {
    QColor primary;
    QColor secondary;
};
TextColours textColoursOn(const QColor &backdrop);
// The composer's height for a text of `lines` lines: one to six lines grow it.
int composerHeight(int lines, int lineHeight);
} // namespace employeechat

class EmployeeChatPageModel : public QObject {
    Q_OBJECT
public:
    // fetchModels: the service's model list (none: the picker offers the
    // fallback and the on-device model).
    EmployeeChatPageModel(EmployeeChatStore &store, EmployeeTextChat &chat, QObject *parent = nullptr,
                          ChatModelPicker::Fetch fetchModels = {});

    // The picker's list and selection; it follows the employee shown.
    ChatModelPicker &models() { return *m_models; }
    // The floating chat's sends: always an agent run with the employee's own model.
    void setFloating(bool floating) { m_floating = floating; }
    // The page came on screen: the picker's list is fetched once.
    void viewShown();
    // A message of the shown thread; none when gone.
    std::optional<ChatMessage> message(const QUuid &messageId) const;
    // The tool calls of an agent reply of the shown thread.
    QList<AgentToolCall> toolCalls(const QUuid &replyId) const;

    bool hasEmployees() const;
    // The employee shown; none without employees.
    std::optional<AIEmployee> employee() const;
    // Selects the request's employee when the store knows it.
    void open(const EmployeeChatRequest &request);
    // An answer of the shown employee is awaited.
    bool isAwaitingAnswer() const;
    // The shown employee's last failure; none once a send is under way.
    std::optional<QString> failure() const;
    // Sendable text to a shown employee while no answer is awaited.
    bool canSend(const QString &text) const;
    // True when the chat took the message (the composer then empties): an
    // agent run with the picker's model (the employee's own while none is
    // chosen), or the on-device model when that is chosen.
    bool send(const QString &text);

Q_SIGNALS:
    void changed();
    // Only this message of the shown thread changed: its text grew.
    void replyGrew(const QUuid &messageId);

private:
    void followEmployee();

    QPointer<EmployeeChatStore> m_store;
    ChatModelPicker *m_models = nullptr;
    QString m_shownEmployeeId;
    bool m_floating = false;
    QPointer<EmployeeTextChat> m_chat;
};
