#pragma once
// The floating chat's employee switcher: a 240-point list of every employee
// in display order, the store's selected one checked, divided by faint lines.
// Choosing a line reports its employee; the owner selects it and closes the
// popover. The list follows the store's employees and selection.

#include <QFrame>
#include <QPointer>

class AvatarImageCache;
class EmployeeChatStore;
class EmployeeSwitcherRow;
class QVBoxLayout;

class EmployeeSwitcherPopover : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 240;

    EmployeeSwitcherPopover(EmployeeChatStore &store, AvatarImageCache &avatars, QString avatarBase,
                            QWidget *parent = nullptr);

    QList<EmployeeSwitcherRow *> rows() const { return m_rows; }
    int dividerCount() const { return m_dividers; }

Q_SIGNALS:
    void selected(const QString &employeeId);

private:
    void rebuild();

    QPointer<EmployeeChatStore> m_store;
    AvatarImageCache &m_avatars;
    QString m_avatarBase;
    QVBoxLayout *m_column = nullptr;
    QList<EmployeeSwitcherRow *> m_rows;
    int m_dividers = 0;
};
