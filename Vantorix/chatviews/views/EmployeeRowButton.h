#pragma once
// One AI employee in a list (the Chat Hub's): avatar with its status dot,
// name and pin, the status line (the role while idle), and at its end the
// unread badge, or the pop-out button while the pointer is over the row. A
// click elsewhere on the row is tapped(); the pop-out button is poppedOut().
// Tab reaches the row; Return or Space taps it. The name and the status are
// cut with "…" to the row's width, which is its list's.

#include "chat/AIEmployee.h"

#include <QWidget>

class AvatarImageCache;
class ComponentGlyphView;
class ElidedLabel;
class EmployeeAvatarView;
class QLabel;
class QToolButton;

class EmployeeRowButton : public QWidget {
    Q_OBJECT
public:
    EmployeeRowButton(const AIEmployee &employee, bool selected, AvatarImageCache &avatars, const QString &avatarBase,
                      QWidget *parent = nullptr);

    void setEmployee(const AIEmployee &employee, bool selected);
    const AIEmployee &employee() const { return m_employee; }
    bool isSelected() const { return m_selected; }
    QLabel *badge() const { return m_badge; }
    ElidedLabel *statusLine() const { return m_status; }
    ElidedLabel *nameLabel() const { return m_name; }
    EmployeeAvatarView *avatar() const { return m_avatar; }
    QToolButton *popOutButton() const { return m_popOut; }
    void setHovered(bool hovered);

Q_SIGNALS:
    void tapped();
    void poppedOut();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    AIEmployee m_employee;
    bool m_selected = false;
    bool m_hovered = false;
    EmployeeAvatarView *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    ElidedLabel *m_status = nullptr;
    QLabel *m_badge = nullptr;
    ComponentGlyphView *m_pin = nullptr;
    QToolButton *m_popOut = nullptr;
};
