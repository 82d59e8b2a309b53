#pragma once
// What the AI Employee page decides: whether there is an employee to talk to
// (else the page is the empty state), which one (the store's selection, else
// the first), whether the composer's text may go out, and sending it through
// the employees' typed chat. changed() follows the employees, their threads,
// the selection and the chat's waiting and failures.

#include "chat/AIEmployee.h"
#include "chatviews/EmployeeChatRequest.h"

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
// Text with something besides white space.
bool isSendable(const QString &text);
// The composer's height for a text of `lines` lines: one to six lines grow it.
int composerHeight(int lines, int lineHeight);
} // namespace employeechat

class EmployeeChatPageModel : public QObject {
    Q_OBJECT
public:
    EmployeeChatPageModel(EmployeeChatStore &store, EmployeeTextChat &chat, QObject *parent = nullptr);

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
    // True when the chat took the message (the composer then empties).
    bool send(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QPointer<EmployeeChatStore> m_store;
    QPointer<EmployeeTextChat> m_chat;
};
