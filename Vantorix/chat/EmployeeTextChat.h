#pragma once
// A typed message to one AI employee, answered by the service's chat
// ("/vantorix/chat", the same request as the view model's typed chat): the
// message joins the employee's stored thread at once, the request carries the
// thread's newest five messages after the employee's system prompt, and the
// answer joins the same thread when it arrives, even when another employee is
// shown by then. A failure leaves the user's message without an answer, sets
// the employee's status to error and keeps the failure's text for the page to
// show until the next send to that employee. Nothing of it is ever typed into
// another application. Main thread only.
//
// An employee whose model is the on-device chat model ("local-gemma-4-e2b")
// is answered on this computer instead, signed in or not: an empty answer
// joins the thread at once and grows piece by piece; a failure becomes its
// text ("Couldn't run the on-device model: " and why) unless some text came.
//
// The chat views send through send(thread, text, Route), the one send flow
// of every chat view: the on-device model when chosen; else, signed out, the
// reply "Sign in to use chat."; else an agent run when the view is in agent
// mode (an empty reply grows with the run's text, its tool calls are kept
// for the view under the reply's id, the employee works until the run ends);
// else the service's streamed chat. The thread is an employee's stored one
// (send(employeeId, text, Route)) or a view's own list (the chat page).

#include "chat/ChatThread.h"
#include "chat/TextChat.h"

#include "agent/core/AgentToolCall.h"

#include "chat/AIEmployee.h"
#include "foundation/ChatMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AgentTurnRunner;
class EmployeeChatStore;

class EmployeeTextChat : public QObject {
    Q_OBJECT
public:
    static constexpr int kHistoryMessages = 5;
    // The history sent with a message holds at most this many bytes of text
    // (UTF-8): the message that passes it is cut there, older ones are left out.
    static constexpr qsizetype kMaxHistoryBytes = 64 * 1024;
    static const QString kOnDeviceModelId; // "local-gemma-4-e2b"
    static constexpr int kOnDeviceHistoryMessages = 10;
    static constexpr int kOnDeviceMaxTokens = 512;

    // The on-device model's answer to `prompt` after `history` (roles "user"
    // and "assistant"), piece by piece through `piece`: none when complete,
    // else the error's text.
    using OnDeviceReply = std::function<QCoro::Task<std::optional<QString>>(
        QString prompt, QList<ChatMessage> history, int maxTokens, std::function<void(const QString &)> piece)>;

    // The service's streamed chat: the answer to `message` after `history`
    // piece by piece; none when complete, else the failure's text.
    using ServiceStream = std::function<QCoro::Task<std::optional<QString>>(
        QString message, QString model, QList<ChatMessage> history, std::function<void(const QString &)> piece)>;

    struct Sources {
        // The request, its transport and the defaults of the view model's typed chat.
        TextChat::Sources chat;
        // The user's own system prompt (empty: the default one), for an
        // employee without a prompt of its own.
        std::function<QString()> customPrompt;
        std::function<bool()> enableFunctions;
        // Unset: the on-device model is not in this program.
        OnDeviceReply onDeviceReply;
        // The program's agent runs; none: the agent route is not available
        // and a send in agent mode goes to the service's chat.
        AgentTurnRunner *agent = nullptr;
        // Unset: a send without agent mode gets the service's whole answer
        // (an employee) or the reply that the chat service is not available.
        ServiceStream serviceStream;
    };
    static constexpr const char *kAgentFramework = "pi";

    // How a chat view sends: the model chosen in its picker and its agent switch.
    struct Route {
        QString model;
        bool agentMode = true;
        // The floating chat: always an agent run with the employee's own
        // model, no sign-in check of its own (the run reports its failure),
        // the employee typing until it ends.
        bool floating = false;
    };

    // An employee stored as typing (an answer awaited when the last run
    // ended) is idle again.
    EmployeeTextChat(EmployeeChatStore &store, Sources sources, QObject *parent = nullptr);
    ~EmployeeTextChat() override;

    // The text, without white space at either end, as the user's message to
    // the employee. False, with nothing stored or sent, when that leaves
    // nothing, the employee is unknown or nobody is signed in (then failure()
    // says so): the composer keeps its text.
    bool send(const QString &employeeId, const QString &text);
    // The chat views' send: false, with nothing stored, for text of white
    // space only or an unknown employee; else the message joins the thread
    // and the reply follows by the route's rule.
    bool send(const QString &employeeId, const QString &text, const Route &route);
    // The same send into a view's own thread (no employee, no stored thread).
    bool send(ChatThread &thread, const QString &text, const Route &route);

    // Whether the on-device model can answer on this computer now (its model
    // is downloaded): the pickers offer it only then.
    bool onDeviceAvailable() const { return m_onDeviceAvailable; }
    void setOnDeviceAvailable(bool available);

    // The tool calls an agent reply started, in order (its message's id).
    QList<AgentToolCall> toolCalls(const QUuid &replyId) const { return m_toolCalls.value(replyId); }
    // What an agent run is given before its prompt: the thread without the
    // new message and its reply.
    static QList<ChatMessage> agentHistoryOf(const QList<ChatMessage> &threadWithReply);

    // Answers still awaited for the employee.
    int waiting(const QString &employeeId) const { return m_waiting.value(employeeId); }
    // The last send's failure for the employee; none once a send is under way.
    std::optional<QString> failure(const QString &employeeId) const;

    // What a request carries after the system message: the thread's newest
    // messages with text, oldest first, at most five.
    static QList<ChatMessage> historyOf(const QList<ChatMessage> &thread);
    // What the on-device model is given before the new message: the thread's
    // newest ten messages before it, oldest first, every role but "assistant"
    // as "user".
    static QList<ChatMessage> onDeviceHistoryOf(const QList<ChatMessage> &threadBeforeMessage);
    // The employee's own prompt, else the user's, else the default one.
    static QString systemPromptFor(const QString &employeePrompt, const QString &customPrompt);

Q_SIGNALS:
    // waiting() or failure() of the employee changed.
    void stateChanged(const QString &employeeId);
    // The tool calls of an agent reply changed.
    void toolCallsChanged(const QString &employeeId, const QUuid &replyId);
    void onDeviceAvailableChanged();

private:
    class EmployeeThread;
    EmployeeThread &threadOf(const QString &employeeId);
    bool sendToService(const QString &employeeId, const QString &message, const AIEmployee &employee,
                       const QString &model);
    void sendOnDevice(ChatThread &thread, const QString &message);
    void startAgentReply(ChatThread &thread, const QString &message, const QString &model, EmployeeStatus working);
    void startStreamedReply(ChatThread &thread, const QString &message, const QString &model);
    QCoro::Task<> request(QString employeeId, QNetworkRequest request, QByteArray body);
    QCoro::Task<> answerOnDevice(QPointer<ChatThread> thread, QString prompt, QList<ChatMessage> history,
                                 QUuid replyId);
    QCoro::Task<> answerStreamed(QPointer<ChatThread> thread, QString prompt, QString model, QList<ChatMessage> history,
                                 QUuid replyId);
    // The empty reply is added to the thread (after the user's message).
    QUuid addReply(ChatThread &thread, const QString &message);
    // A reply's failure: the empty reply takes the text; a reply with text
    // keeps it, and the text follows it as a message of its own when
    // `afterText`; a reply no longer in the thread is followed by the text.
    static void failReply(ChatThread &thread, const QUuid &replyId, const QString &text, bool afterText);
    // The text joins the reply's message; nothing when it is gone.
    static void appendToReply(ChatThread &thread, const QUuid &replyId, const QString &text);
    static void appendMessage(ChatThread &thread, const QString &role, const QString &text);
    void fail(const QString &employeeId, const QString &text);

    EmployeeChatStore &m_store;
    Sources m_sources;
    QHash<QString, int> m_waiting;
    QHash<QString, QString> m_failures;
    QHash<QUuid, QList<AgentToolCall>> m_toolCalls;
    std::unique_ptr<AgentTurnRunner> m_noAgent;
    QHash<QString, EmployeeThread *> m_threads;
    bool m_onDeviceAvailable = true;
};
