#pragma once
// One message of the desktop window's chats: the user's on the right in the
// accent with the user's avatar, every other role on the left with the
// speaker's avatar (the employee's, or the assistant's mark), a header with
// the employee's name and role over a reply, the reply's markdown drawn, and
// while the pointer is over the row a copy button and the message's time.

#include "chat/AIEmployee.h"
#include "foundation/ChatMessage.h"

#include <QWidget>
#include <optional>

class AvatarImageCache;
class ChatBubble;
class MarkdownContentView;
class QLabel;
class QToolButton;

class ChatMessageRow : public QWidget {
    Q_OBJECT
public:
    // avatars: the employee pictures (none: the employee's initials are not
    // drawn either, the assistant's mark stands for it).
    ChatMessageRow(const ChatMessage &message, const std::optional<AIEmployee> &employee, AvatarImageCache *avatars,
                   const QString &avatarBase, QWidget *parent = nullptr);

    bool isUsers() const { return m_users; }
    ChatBubble *bubble() const { return m_bubble; }
    MarkdownContentView *markdown() const { return m_markdown; }
    QLabel *senderName() const { return m_senderName; }
    QWidget *hoverActions() const { return m_hover; }
    QToolButton *copyButton() const { return m_copy; }
    QLabel *timeLabel() const { return m_time; }

Q_SIGNALS:
    void linkActivated(const QString &address);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ChatMessage m_message;
    bool m_users = false;
    ChatBubble *m_bubble = nullptr;
    MarkdownContentView *m_markdown = nullptr;
    QLabel *m_senderName = nullptr;
    QWidget *m_hover = nullptr;
    QToolButton *m_copy = nullptr;
    QLabel *m_time = nullptr;
};
