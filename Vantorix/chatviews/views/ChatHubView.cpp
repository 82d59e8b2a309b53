#include "chatviews/views/ChatHubView.h"

#include "chat/EmployeeChatStore.h"
#include "chatviews/ChatHubRules.h"
#include "floatingbar/views/MaterialBackground.h"
#include "chatviews/ChatViewsSettings.h"
#include "chatviews/views/ChatPillButton.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "chatviews/views/HubCloseButton.h"
#include "chatviews/views/EmployeeRowButton.h"
#include "floatingbar/views/WindowDragArea.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The strip between the sidebar and the conversation: a line that widens
// while hovered or dragged; dragging it resizes the sidebar.
class HubResizeHandle : public QWidget {
public:
    explicit HubResizeHandle(ChatHubView *hub) : QWidget(hub), m_hub(hub)
    {
        setObjectName(QStringLiteral("hubResizeHandle"));
        setFixedWidth(8);
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_pressX = event->globalPosition().x();
        m_dragging = true;
        m_hub->dragSidebar(0);
        update();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_dragging)
            m_hub->dragSidebar(event->globalPosition().x() - m_pressX);
    }
    void mouseReleaseEvent(QMouseEvent *) override
    {
        m_dragging = false;
        m_hub->endSidebarDrag();
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const bool active = m_hovered || m_dragging;
        QColor line = palette().color(QPalette::Text);
        line.setAlphaF(active ? 0.28f : 0.1f);
        const double w = active ? 2 : 1;
        p.fillRect(QRectF(width() / 2.0 - w / 2, 0, w, height()), line);
    }

private:
    ChatHubView *m_hub;
    double m_pressX = 0;
    bool m_hovered = false;
    bool m_dragging = false;
};

QLabel *hubLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

double ChatHubView::storedSidebarWidth(UserDefaults &defaults)
{
    // A width stored outside the bounds is used as it is until the next drag.
    return settings::read(defaults, chatviewssettings::kHubSidebarWidth);
}

ChatHubView::ChatHubView(UserDefaults &defaults, std::function<void()> onClose, WindowSurfaces *surfaces,
                         QWidget *parent)
    : ChatHubView(Deps{&defaults, std::move(onClose), surfaces, nullptr, nullptr, nullptr, {}, {}, {}, {}}, parent)
{}

ChatHubView::ChatHubView(Deps deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps)), m_sidebarWidth(storedSidebarWidth(*m_deps.defaults)),
      m_workspaceId(chathub::kPersonalWorkspace), m_companyId(chathub::kAllCompanies)
{
    setWindowTitle(QStringLiteral("Vantorix Chat Hub"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: close, workspace, company.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(18, 12, 18, 12);
    header->setSpacing(14);
    auto *close = new HubCloseButton(body);
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (m_deps.onClose)
            m_deps.onClose();
    });
    header->addWidget(close);
    // Esc leaves the hub as Close does, wherever the focus is in it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_deps.onClose)
            m_deps.onClose();
    });
    // The pickers: borderless menu buttons of their natural size.
    const auto picker = [this, body](const QString &name, QMenu *&menu, QString &chosen) {
        auto *button = new ChatPillButton(body);
        button->setObjectName(name);
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setCursor(Qt::PointingHandCursor);
        menu = new QMenu(button);
        button->setMenu(menu);
        connect(menu, &QMenu::triggered, this, [this, &chosen](QAction *action) {
            chosen = action->data().toString();
            refreshPickers();
        });
        return button;
    };
    m_workspaces = picker(QStringLiteral("workspacePicker"), m_workspaceMenu, m_workspaceId);
    m_companies = picker(QStringLiteral("companyPicker"), m_companyMenu, m_companyId);
    header->addWidget(m_workspaces);
    header->addWidget(m_companies);
    header->addStretch(1);
    column->addLayout(header);

    // The sidebar, the handle, the conversation.
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    m_sidebar = new QWidget(body);
    m_sidebar->setObjectName(QStringLiteral("hubSidebar"));
    m_sidebar->setFixedWidth(int(m_sidebarWidth));
    auto *sidebar = new QVBoxLayout(m_sidebar);
    sidebar->setContentsMargins(12, 14, 12, 10);
    m_search = new QLineEdit(m_sidebar);
    m_search->setObjectName(QStringLiteral("hubSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search teammates"));
    m_search->setAccessibleName(QStringLiteral("Search teammates"));
    sidebar->addWidget(m_search);
    auto *scroll = new QScrollArea(m_sidebar);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows cut their texts to the sidebar's width: the list never scrolls sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *listHost = new QWidget(scroll);
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 16);
    m_list->setSpacing(2);
    m_emptyList = hubLabel(QString(), listHost);
    m_emptyList->setAlignment(Qt::AlignCenter);
    m_list->addWidget(m_emptyList);
    m_list->addStretch(1);
    scroll->setWidget(listHost);
    sidebar->addWidget(scroll, 1);
    row->addWidget(m_sidebar);
    row->addWidget(new HubResizeHandle(this));

    auto *paneHost = new QWidget(body);
    m_pane = new QStackedLayout(paneHost);
    m_placeholder = new QWidget(paneHost);
    auto *placeholder = new QVBoxLayout(m_placeholder);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setSpacing(14);
    auto *title = hubLabel(QStringLiteral("Pick a teammate to start chatting"), m_placeholder);
    title->setAlignment(Qt::AlignCenter);
    auto *note = hubLabel(
        QStringLiteral("Conversations are scoped to the workspace and company you've selected above."), m_placeholder);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setMaximumWidth(380);
    placeholder->addWidget(title);
    placeholder->addWidget(note);
    m_pane->addWidget(m_placeholder);
    if (m_deps.store && m_deps.chat && m_deps.avatars) {
        EmployeeChatPage::Deps d;
        d.store = m_deps.store;
        d.chat = m_deps.chat;
        d.avatars = m_deps.avatars;
        d.avatarBase = m_deps.avatarBase;
        d.openLink = m_deps.openLink;
        d.transparentBackground = true;
        // The header lies on the hub's dark material (floatingbar's MaterialBackground).
        d.backdrop = MaterialBackground::tint();
        d.model = new EmployeeChatPageModel(*m_deps.store, *m_deps.chat, this, m_deps.fetchModels);
        m_page = new EmployeeChatPage(std::move(d), paneHost);
        m_pane->addWidget(m_page);
        // Queued: a row's click changes the store, and the rows are made anew.
        connect(
            m_deps.store, &EmployeeChatStore::employeesChanged, this,
            [this] {
                rebuildList();
                refreshPane();
            },
            Qt::QueuedConnection);
        connect(m_deps.store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &ChatHubView::rebuildList,
                Qt::QueuedConnection);
    }
    row->addWidget(paneHost, 1);
    column->addLayout(row, 1);

    auto *drag = new WindowDragArea(body, false);
    drag->setWindowSurfaces(m_deps.surfaces);
    outer->addWidget(drag);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        rebuildList();
        verboseLog(QStringLiteral("[ChatHubView] Search \"%1\": %2 teammates").arg(text).arg(m_rows.size()));
    });
    verboseLog(QStringLiteral("[ChatHubView] Sidebar width %1").arg(m_sidebarWidth));
    rebuildList();
    refreshPickers();
    refreshPane();
}

void ChatHubView::dragSidebar(double dx)
{
    if (!m_dragStartWidth)
        m_dragStartWidth = m_sidebarWidth;
    m_sidebarWidth = chathub::draggedSidebarWidth(*m_dragStartWidth, dx);
    settings::write(*m_deps.defaults, chatviewssettings::kHubSidebarWidth, m_sidebarWidth);
    m_sidebar->setFixedWidth(int(m_sidebarWidth));
}

void ChatHubView::endSidebarDrag()
{
    m_dragStartWidth.reset();
    verboseLog(QStringLiteral("[ChatHubView] Sidebar width %1").arg(m_sidebarWidth));
}

void ChatHubView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_deps.loadContexts)
        startDetached(loadContexts(), QStringLiteral("[ChatHubView] contexts"));
}

QCoro::Task<> ChatHubView::loadContexts()
{
    QPointer<ChatHubView> self(this);
    QCoro::Task<std::optional<VantorixContexts>> load = m_deps.loadContexts();
    const std::optional<VantorixContexts> contexts = co_await std::move(load);
    if (!self || !contexts)
        co_return;
    applyContexts(*contexts);
}

void ChatHubView::applyContexts(const VantorixContexts &contexts)
{
    m_contexts = contexts;
    m_companyId = chathub::companyAfterLoad(contexts, m_companyId);
    refreshPickers();
}

namespace {

// One picker's face: its symbol, its title and the chevron, white on a faint tile.
ChatPillButton::Look hubPickerLook(const QString &symbol, const QString &title)
{
    ChatPillButton::Look look;
    look.leading = symbol;
    look.leadingSize = 11;
    look.text = title;
    look.textSize = 12;
    look.weight = QFont::Medium;
    look.textColour = QColor(255, 255, 255, 217);
    look.trailing = QStringLiteral("chevron.down");
    look.trailingSize = 9;
    look.spacing = 6;
    look.padX = 10;
    look.padY = 6;
    look.radius = 8;
    look.fill = QColor(255, 255, 255, 26);
    return look;
}

QAction *hubPickerItem(QMenu *menu, const QString &name, const QString &id, bool chosen)
{
    // A name is shown as it is: an "&" in it marks no shortcut.
    QAction *item = menu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    item->setData(id);
    item->setCheckable(true);
    item->setChecked(chosen);
    return item;
}

} // namespace

QString ChatHubView::workspaceTitle() const
{
    return m_workspaces->look().text;
}

QString ChatHubView::companyTitle() const
{
    return m_companies->look().text;
}

void ChatHubView::refreshPickers()
{
    m_workspaceMenu->clear();
    for (const VantorixWorkspace &w : chathub::workspaceOptions(m_contexts))
        hubPickerItem(m_workspaceMenu, w.name, w.id, w.id == m_workspaceId);
    const QString workspace = chathub::workspaceTitle(m_contexts, m_workspaceId);
    m_workspaces->setLook(hubPickerLook(QStringLiteral("rectangle.3.group"), workspace));
    m_workspaces->setAccessibleName(QStringLiteral("Workspace: ") + workspace);
    m_companyMenu->clear();
    hubPickerItem(m_companyMenu, QStringLiteral("All companies"), chathub::kAllCompanies,
                  m_companyId == chathub::kAllCompanies);
    if (m_contexts && !m_contexts->companies.isEmpty()) {
        m_companyMenu->addSeparator();
        for (const VantorixCompany &c : m_contexts->companies)
            hubPickerItem(m_companyMenu, c.name, c.id, c.id == m_companyId);
    }
    const QString company = chathub::companyTitle(m_contexts, m_companyId);
    m_companies->setLook(hubPickerLook(QStringLiteral("building.2"), company));
    m_companies->setAccessibleName(QStringLiteral("Company: ") + company);
}

void ChatHubView::rebuildList()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    const QList<AIEmployee> employees = m_deps.store ? m_deps.store->employees() : QList<AIEmployee>();
    const QList<AIEmployee> shown = chathub::filteredEmployees(employees, m_search->text());
    const std::optional<QString> selected = m_deps.store ? m_deps.store->selectedEmployeeId() : std::nullopt;
    int at = 0;
    for (const AIEmployee &e : shown) {
        if (!m_deps.avatars)
            break;
        auto *row = new EmployeeRowButton(e, selected == e.id, *m_deps.avatars, m_deps.avatarBase,
                                          m_emptyList->parentWidget());
        const QString id = e.id;
        connect(row, &EmployeeRowButton::tapped, this, [this, id] { selectEmployee(id); });
        connect(row, &EmployeeRowButton::poppedOut, this, [this, id] { selectEmployee(id); });
        m_list->insertWidget(at++, row);
        m_rows.append(row);
    }
    m_emptyList->setVisible(m_rows.isEmpty());
    m_emptyList->setText(chathub::emptyListText(m_search->text()));
}

void ChatHubView::refreshPane()
{
    const bool anyone = m_page && m_deps.store && m_deps.store->selectedEmployee().has_value();
    m_pane->setCurrentWidget(anyone ? static_cast<QWidget *>(m_page) : m_placeholder);
}

void ChatHubView::selectEmployee(const QString &id)
{
    if (!m_deps.store)
        return;
    m_deps.store->setSelectedEmployeeId(id);
    m_deps.store->markRead(id);
}

#include "moc_ChatHubView.cpp"
