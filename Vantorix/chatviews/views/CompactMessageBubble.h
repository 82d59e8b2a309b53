#pragma once
// One message of the floating chat's narrow list: the user's own on the
// right, white text on a gradient of the employee's accent; every other role
// (a reply) on the left on a faint white fill, rendered as markdown, under
// the employee's name and beside its small avatar. A bubble leaves at least
// 30 points free towards the other edge and its text wraps inside it.

#include "chat/AIEmployee.h"
#include "foundation/ChatMessage.h"

#include <QColor>
#include <QWidget>
#include <optional>

class AvatarImageCache;
class ChatBubble;
class EmployeeAvatarView;
class QLabel;

class CompactMessageBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFreeSpace = 30;
    static constexpr int kAvatarSize = 22;

    // employee: who replies (none: a reply without avatar and name).
    CompactMessageBubble(const ChatMessage &message, QColor accent, const std::optional<AIEmployee> &employee,
                         AvatarImageCache &avatars, const QString &avatarBase, QWidget *parent = nullptr);

    bool isOwn() const { return m_own; }
    ChatBubble *bubble() const { return m_bubble; }
    // The reply's avatar and name label; none for the user's own message or a reply without employee.
    EmployeeAvatarView *avatar() const { return m_avatar; }
    QLabel *nameLabel() const { return m_name; }

Q_SIGNALS:
    // A link of a reply was clicked.
    void linkActivated(const QString &address);

private:
    bool m_own = false;
    ChatBubble *m_bubble = nullptr;
    EmployeeAvatarView *m_avatar = nullptr;
    QLabel *m_name = nullptr;
};
