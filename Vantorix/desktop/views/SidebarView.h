#pragma once
// The desktop window's sidebar: the brand header, the area picker (a
// developer switch), the list of the shown area (the pages with the More
// group of developer pages, the agents, or the workflows), the quick row, and
// at its foot the account row with the profile menu, or the connect button
// while no e-mail is known. Every decision is the shell model's and the
// sidebar rules'; this only draws them and forwards clicks.

#include "desktop/SidebarState.h"

#include "hotkeys/VoiceHotkeyShortcut.h"

#include <QPointer>
#include "chat/AIEmployee.h"

#include <QWidget>
#include <functional>

class AccountAvatar;
class AccountProfileStore;
class DesktopShellModel;
class EmployeeChatStore;
class PlanStore;
class ProfileMenu;
class QAbstractButton;
class QPushButton;
class QVBoxLayout;
class SidebarPageRow;
class SidebarQuickRow;
class UserDefaults;
class VoiceHotkeyStore;

class SidebarView : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        DesktopShellModel *model = nullptr;
        UserDefaults *defaults = nullptr;
        PlanStore *plan = nullptr;
        AccountProfileStore *profile = nullptr; // none: the name comes from the e-mail
        VoiceHotkeyStore *hotkeys = nullptr; // none: the shortcuts as stored
        std::function<QString()> userEmail;
        std::function<QString()> staffAddress;
        // Opens a page of the web site ("/vantorix/connect" …) in the browser.
        std::function<void(const QString &path)> openWebPage;
        std::function<void()> signOut;
        std::function<void()> addEmployee; // none: "New agent" is not available
        EmployeeChatStore *chatStore = nullptr; // none: no AI employees
        // An employee's row as the chat views draw it (avatar with its status
        // dot, role or status, unread badge, pop-out on hover); `open` is its
        // click. None: a plain row with the name.
        std::function<QWidget *(const AIEmployee &employee, bool selected, std::function<void()> open, QWidget *parent)>
            makeEmployeeRow;
    };

    static constexpr int kWidth = 260;

    explicit SidebarView(Deps deps, QWidget *parent = nullptr);
    ~SidebarView() override;

    // Reads everything again: the e-mail, the switches, the plan.
    void refresh();
    // Forgets the view state and takes it from the selected page, as when the
    // sidebar comes back after the settings page.
    void enterWindow();

    const SidebarState &state() const { return m_state; }
    QList<SidebarPageRow *> pageRows() const { return m_rows; }
    SidebarPageRow *row(const QString &title) const;
    // The Agents list's rows, in display order, named "employee-<id>".
    QList<SidebarPageRow *> employeeRows() const { return m_employeeRows; }
    // The rows the chat views made (with makeEmployeeRow).
    QList<QWidget *> drawnEmployeeRows() const { return m_drawnEmployeeRows; }
    QPushButton *newAgentButton() const { return m_newAgent; }
    QAbstractButton *moreHeader() const { return m_moreHeader; }
    QPushButton *accountButton() const { return m_account; }
    QPushButton *upgradeButton() const { return m_upgrade; }
    // The account row's picture; none without a profile store.
    AccountAvatar *avatar() const { return m_avatar; }
    QPushButton *connectButton() const { return m_connect; }
    QPushButton *areaPicker() const { return m_picker; }
    SidebarQuickRow *quickRow() const { return m_quickRow; }
    QString accountName() const { return m_accountName; }
    QString planLine() const { return m_planLine; }
    ProfileMenu *profileMenu() const { return m_menu; }
    void openProfileMenu();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildList();
    QString listKey() const;
    void highlightSelectedRow();
    void rebuildFoot();
    void updateQuickRow();
    QList<AppTab> moreTabs() const;
    SidebarPageRow *addPageRow(QVBoxLayout *layout, AppTab tab, const QString &title, const QString &hint);
    void selectArea(WorkspaceArea area);
    void openEmployee(const QString &id);
    void addEmployeeRows(QVBoxLayout *layout);

    Deps m_deps;
    SidebarState m_state;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_list = nullptr;
    QWidget *m_foot = nullptr;
    QPushButton *m_picker = nullptr;
    SidebarQuickRow *m_quickRow = nullptr;
    QList<SidebarPageRow *> m_rows;
    QList<SidebarPageRow *> m_employeeRows;
    QList<QWidget *> m_drawnEmployeeRows;
    QPushButton *m_newAgent = nullptr;
    QAbstractButton *m_moreHeader = nullptr;
    QPushButton *m_account = nullptr;
    AccountAvatar *m_avatar = nullptr;
    QPushButton *m_upgrade = nullptr;
    QPushButton *m_connect = nullptr;
    QString m_accountName;
    QString m_planLine;
    QString m_listKey; // what the page list was made for; empty: make it again
    QPointer<ProfileMenu> m_menu;
    int m_observer = -1;
};
