#pragma once
// Where one conversation of the chat views lives while its replies grow: an
// AI employee's stored thread, or the chat page's own list. The one send flow
// (chat/EmployeeTextChat.h) reads and rewrites it at every step and tells it
// how each reply goes; what else follows a reply (the employee's status, the
// page's hand-back to the view model, the page's tree of sub-agents) is the
// thread's own. Main thread only.

#include "agent/core/AgentEvent.h"

#include "chat/AIEmployee.h"
#include "foundation/ChatMessage.h"

#include <QObject>
#include <QUuid>

class ChatThread : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QList<ChatMessage> messages() const = 0;
    virtual void setMessages(const QList<ChatMessage> &messages) = 0;
    // A reply grows: the text joins the end of its message; nothing when the
    // message is gone. A thread that can tell its views which message grew
    // does so in place, without rewriting the others.
    virtual void appendToMessage(const QUuid &messageId, const QString &text);

    // The user's message and the reply's empty message are in the thread;
    // `working` is how the employee is shown while it grows.
    virtual void replyStarted(const QUuid &replyId, EmployeeStatus working) = 0;
    // The reply ended, or failed (its text then says so).
    virtual void replyEnded(const QUuid &replyId, bool failed) = 0;
    // A send was answered at once with why nothing else answers it ("Sign in
    // to use chat."); no reply runs.
    virtual void refused() {}
    // The tool calls of an agent reply changed (EmployeeTextChat::toolCalls).
    virtual void toolCallsChanged(const QUuid &replyId) { Q_UNUSED(replyId); }
    // A sub-agent of an agent reply started, ended or noted something.
    virtual void agentEvent(const QUuid &replyId, const AgentEvent &event)
    {
        Q_UNUSED(replyId);
        Q_UNUSED(event);
    }
    // An on-device failure after some text came: true, the failure is a
    // message of its own after it; false, the text stands alone.
    virtual bool failureFollowsText() const { return false; }
};
