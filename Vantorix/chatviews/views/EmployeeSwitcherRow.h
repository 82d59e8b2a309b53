#pragma once
// One line of the floating chat's employee switcher: the employee's avatar
// with its status dot, name and role, and a check mark in the employee's
// accent while it is the selected one. The pointer over the line lights its
// background at once; a click on any point of it is a tap.

#include "chat/AIEmployee.h"

#include <QWidget>

class AvatarImageCache;
class EmployeeAvatarView;
class QLabel;

class EmployeeSwitcherRow : public QWidget {
    Q_OBJECT
public:
    EmployeeSwitcherRow(const AIEmployee &employee, bool selected, AvatarImageCache &avatars, const QString &avatarBase,
                        QWidget *parent = nullptr);

    const AIEmployee &employee() const { return m_employee; }
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hovered; }
    // The check mark is shown (only while selected).
    bool showsCheckMark() const;

Q_SIGNALS:
    void tapped();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    AIEmployee m_employee;
    bool m_selected;
    bool m_hovered = false;
    QLabel *m_check = nullptr;
};
