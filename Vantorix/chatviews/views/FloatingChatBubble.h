#pragma once
// The collapsed floating chat: the selected employee's round avatar (56
// points, with its status dot and a faint shadow in its accent) and, while
// it has unread messages, a red badge with their number at its upper right;
// a plain accent circle with no employee. The drag area around it moves the
// panel; this view only draws.

#include "chat/AIEmployee.h"

#include <QWidget>
#include <optional>

class AvatarImageCache;
class EmployeeAvatarView;
class QLabel;

class FloatingChatBubble : public QWidget {
    Q_OBJECT
public:
    explicit FloatingChatBubble(QWidget *parent = nullptr);

    // The employee pictures; until given, the plain circle stands for any employee.
    void setAvatars(AvatarImageCache *avatars, const QString &avatarBase);
    void setEmployee(const std::optional<AIEmployee> &employee);
    const std::optional<AIEmployee> &employee() const { return m_employee; }

    EmployeeAvatarView *avatar() const { return m_avatar; }
    QLabel *badge() const { return m_badge; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void place();

    AvatarImageCache *m_avatars = nullptr;
    QString m_avatarBase;
    std::optional<AIEmployee> m_employee;
    EmployeeAvatarView *m_avatar = nullptr;
    QLabel *m_badge = nullptr;
};
