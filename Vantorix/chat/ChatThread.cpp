#include "chat/ChatThread.h"

void ChatThread::appendToMessage(const QUuid &messageId, const QString &text)
{
    QList<ChatMessage> list = messages();
    // A growing reply is the newest message, or nearly.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->id == messageId) {
            it->content += text;
            setMessages(list);
            return;
        }
    }
}

#include "moc_ChatThread.cpp"
