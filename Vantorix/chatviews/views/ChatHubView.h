#pragma once
// The Chat Hub window's content: a header with the close control and the
// workspace and company pickers (filled from the service's contexts each time
// the hub comes on screen), a sidebar that lists and searches the employees,
// a handle that resizes the sidebar (kept in "chatHub.sidebarWidth", 300 by
// default, dragged between 220 and 520), and the selected employee's
// conversation on the right. Dragging its background moves the window.

#include "api/ContextRecords.h"
#include "chatviews/ChatModelPicker.h"
#include "chatviews/views/ChatPillButton.h"

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class AvatarImageCache;
class EmployeeChatPage;
class EmployeeChatStore;
class EmployeeRowButton;
class EmployeeTextChat;
class QMenu;
class QPushButton;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;
class UserDefaults;
class WindowSurfaces;

class ChatHubView : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        UserDefaults *defaults = nullptr;
        std::function<void()> onClose;
        // Hands background drags to the window manager; none: the window follows the pointer.
        WindowSurfaces *surfaces = nullptr;
        // The employees and their conversations; none: the hub has nobody to list.
        EmployeeChatStore *store = nullptr;
        EmployeeTextChat *chat = nullptr;
        AvatarImageCache *avatars = nullptr;
        QString avatarBase;
        // The service's contexts; none for a failure (the pickers keep what they show).
        std::function<QCoro::Task<std::optional<VantorixContexts>>()> loadContexts;
        ChatModelPicker::Fetch fetchModels;
        std::function<void(const QUrl &)> openLink;
    };

    explicit ChatHubView(Deps deps, QWidget *parent = nullptr);
    ChatHubView(UserDefaults &defaults, std::function<void()> onClose, WindowSurfaces *surfaces = nullptr,
                QWidget *parent = nullptr);

    double sidebarWidth() const { return m_sidebarWidth; }
    static double storedSidebarWidth(UserDefaults &defaults);
    // A drag of the handle by dx points since it began (the first call starts it).
    void dragSidebar(double dx);
    void endSidebarDrag();

    QLineEdit *searchField() const { return m_search; }
    QList<EmployeeRowButton *> rows() const { return m_rows; }
    QLabel *emptyListLabel() const { return m_emptyList; }
    QPushButton *workspacePicker() const { return m_workspaces; }
    QPushButton *companyPicker() const { return m_companies; }
    QMenu *workspaceMenu() const { return m_workspaceMenu; }
    QMenu *companyMenu() const { return m_companyMenu; }
    // The pickers' titles as they show.
    QString workspaceTitle() const;
    QString companyTitle() const;
    EmployeeChatPage *conversation() const { return m_page; }
    void applyContexts(const VantorixContexts &contexts);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> loadContexts();
    void rebuildList();
    void refreshPickers();
    void refreshPane();
    void selectEmployee(const QString &id);

    Deps m_deps;
    double m_sidebarWidth;
    std::optional<double> m_dragStartWidth;
    std::optional<VantorixContexts> m_contexts;
    QString m_workspaceId;
    QString m_companyId;
    QWidget *m_sidebar = nullptr;
    QLineEdit *m_search = nullptr;
    QVBoxLayout *m_list = nullptr;
    QLabel *m_emptyList = nullptr;
    QList<EmployeeRowButton *> m_rows;
    ChatPillButton *m_workspaces = nullptr;
    ChatPillButton *m_companies = nullptr;
    QMenu *m_workspaceMenu = nullptr;
    QMenu *m_companyMenu = nullptr;
    QStackedLayout *m_pane = nullptr;
    QWidget *m_placeholder = nullptr;
    EmployeeChatPage *m_page = nullptr;
};
