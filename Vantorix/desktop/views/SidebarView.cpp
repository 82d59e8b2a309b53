#include "desktop/views/SidebarView.h"

#include "foundation/OutsideText.h"

#include "desktop/DesktopSettings.h"
#include "desktop/DesktopShellModel.h"
#include "desktop/EmployeeOrder.h"
#include "desktop/SidebarRules.h"
#include "settings/core/StaffAccount.h"
#include "desktop/views/DesktopPalette.h"
#include "settings/components/views/DesktopSymbol.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarQuickRow.h"

#include "account/PlanStore.h"
#include "chat/EmployeeChatStore.h"
#include "floatingbar/FloatingBarPlacement.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "settings/components/views/AccountAvatar.h"
#include "settings/views/ElidedLabel.h"
#include "settings/core/AccountProfileStore.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/AppIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *sidebarLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    label->setFont(f);
    return label;
}

QIcon symbolIcon(const QString &symbol, const QColor &color, int size, const QWidget *w)
{
    return desktopsymbol::icon(symbol, color, size, w->devicePixelRatioF());
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        else if (QLayout *inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

} // namespace

SidebarView::SidebarView(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setFixedWidth(kWidth);
    setAttribute(Qt::WA_StyledBackground, false);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 1, 0);
    m_column->setSpacing(0);

    // The brand header.
    auto *brand = new QWidget(this);
    auto *brandRow = new QHBoxLayout(brand);
    brandRow->setContentsMargins(16, 44, 16, 18);
    brandRow->setSpacing(10);
    auto *icon = new QLabel(brand);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(36 * devicePixelRatio())));
    icon->setFixedSize(36, 36);
    icon->setScaledContents(true);
    brandRow->addWidget(icon);
    QLabel *name = sidebarLabel(QStringLiteral("Vantorix"), 13, QFont::Bold, brand);
    brandRow->addWidget(name);
    brandRow->addStretch(1);
    m_column->addWidget(brand);

    // The area picker, shown by its developer switch.
    m_picker = new QPushButton(this);
    m_picker->setAccessibleName(QStringLiteral("Workspace"));
    m_picker->setObjectName(QStringLiteral("workspace-picker"));
    m_picker->setMinimumHeight(40);
    m_picker->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0 12px; border-radius: 6px; }"));
    connect(m_picker, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        for (WorkspaceArea area : workspacearea::allCases()) {
            QAction *action = menu.addAction(workspacearea::rawValue(area));
            action->setObjectName(QStringLiteral("workspace-option-") + workspacearea::rawValue(area));
            action->setCheckable(true);
            action->setChecked(area == m_state.activeArea());
            connect(action, &QAction::triggered, this, [this, area] { selectArea(area); });
            if (area == m_state.activeArea())
                menu.setActiveAction(action);
        }
        menu.exec(m_picker->mapToGlobal(QPoint(0, m_picker->height())));
    });
    auto *pickerBox = new QHBoxLayout;
    pickerBox->setContentsMargins(12, 0, 12, 10);
    pickerBox->addWidget(m_picker);
    m_column->addLayout(pickerBox);

    // The list of the shown area.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    // A click on a row leaves the focus to the page it opens (rows are reached by Tab).
    scroll->setFocusPolicy(Qt::NoFocus);
    m_list = new QWidget;
    m_list->setAutoFillBackground(false);
    new QVBoxLayout(m_list);
    scroll->setWidget(m_list);
    m_column->addWidget(scroll, 1);

    // The quick row.
    QPointer<DesktopShellModel> model(m_deps.model);
    m_quickRow = new SidebarQuickRow(
        [model] {
            if (model)
                model->openSettingsPane(QStringLiteral("shortcuts"));
        },
        [model] {
            if (model)
                model->openSettingsPane(QStringLiteral("general"));
        },
        this);
    auto *quickBox = new QHBoxLayout;
    quickBox->setContentsMargins(12, 0, 12, 10);
    quickBox->addWidget(m_quickRow);
    m_column->addLayout(quickBox);

    m_foot = new QWidget(this);
    new QVBoxLayout(m_foot);
    m_foot->layout()->setContentsMargins(0, 0, 0, 0);
    m_column->addWidget(m_foot);

    connect(m_deps.model, &DesktopShellModel::selectedTabChanged, this, [this](AppTab, AppTab now) {
        m_state.follow(now, moreTabs());
        // The same rows: only the highlight moves; else the list is made again.
        if (!m_listKey.isEmpty() && m_listKey == listKey())
            highlightSelectedRow();
        else
            rebuildList();
    });
    if (m_deps.plan)
        connect(m_deps.plan, &PlanStore::changed, this, &SidebarView::rebuildFoot);
    if (m_deps.chatStore) {
        // Rows come and go, reorder and change selection with the store.
        const auto rebuildLater = [this] {
            QMetaObject::invokeMethod(this, &SidebarView::rebuildList, Qt::QueuedConnection);
        };
        connect(m_deps.chatStore, &EmployeeChatStore::employeesChanged, this, rebuildLater);
        connect(m_deps.chatStore, &EmployeeChatStore::selectedEmployeeIdChanged, this, rebuildLater);
    }
    if (m_deps.profile)
        connect(m_deps.profile, &AccountProfileStore::namesChanged, this, &SidebarView::rebuildFoot);
    if (m_deps.hotkeys) {
        connect(m_deps.hotkeys, &VoiceHotkeyStore::dictationChanged, this, &SidebarView::updateQuickRow);
        connect(m_deps.hotkeys, &VoiceHotkeyStore::chatChanged, this, &SidebarView::updateQuickRow);
    }
    // The switches and the bar's placement, whoever writes them.
    QPointer<SidebarView> self(this);
    m_observer = m_deps.defaults->addObserver([self](const QString &key) {
        using namespace desktopsettings;
        static const QStringList watched{kShowWorkspaceSwitcher.name,
                                         kShowRecord.name,
                                         kShowReader.name,
                                         kShowChat.name,
                                         kShowContacts.name,
                                         kShowLists.name,
                                         QStringLiteral("vantorix.floatingBar.placement")};
        if (!watched.contains(key) || !self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (self)
                    self->refresh();
            },
            Qt::QueuedConnection);
    });
    enterWindow();
}

SidebarView::~SidebarView()
{
    if (m_observer >= 0)
        m_deps.defaults->removeObserver(m_observer);
    if (m_menu)
        delete m_menu.data();
}

QList<AppTab> SidebarView::moreTabs() const
{
    const QString email = m_deps.userEmail ? m_deps.userEmail() : QString();
    const bool staff = staffaccount::isStaffAccountEmail(email,
                                                         m_deps.staffAddress ? m_deps.staffAddress() : QString());
    return sidebarrules::moreTabs(sidebarrules::PageSwitches::read(*m_deps.defaults), staff);
}

void SidebarView::enterWindow()
{
    m_state = SidebarState();
    m_state.follow(m_deps.model->selectedTab(), moreTabs());
    refresh();
}

void SidebarView::refresh()
{
    rebuildList();
    rebuildFoot();
    updateQuickRow();
}

void SidebarView::updateQuickRow()
{
    const VoiceHotkeyShortcut dictation = m_deps.hotkeys
        ? m_deps.hotkeys->dictation()
        : VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, *m_deps.defaults);
    const VoiceHotkeyShortcut chat = m_deps.hotkeys
        ? m_deps.hotkeys->chat()
        : VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, *m_deps.defaults);
    m_quickRow->setShortcuts(dictation, chat);
    m_quickRow->setPlacement(floatingbarplacement::current(*m_deps.defaults));
}

SidebarPageRow *SidebarView::addPageRow(QVBoxLayout *layout, AppTab tab, const QString &title, const QString &hint)
{
    auto *row = new SidebarPageRow(title.isEmpty() ? apptab::title(tab) : title, hint, m_list,
                                   apptab::selectedIcon(tab));
    row->setObjectName(apptab::rawValue(tab));
    row->setSelected(tab == sidebarrules::highlightedTab(m_deps.model->selectedTab()));
    QPointer<DesktopShellModel> model(m_deps.model);
    connect(row, &QAbstractButton::clicked, this, [model, tab] {
        if (model)
            model->select(tab);
    });
    layout->addWidget(row);
    m_rows.append(row);
    return row;
}

QString SidebarView::listKey() const
{
    // The page list's rows depend on the area, the switches and the More
    // group; the Agents and Workflows lists also on the selection, so they
    // have no key and are always made again.
    const sidebarrules::PageSwitches switches = sidebarrules::PageSwitches::read(*m_deps.defaults);
    if (m_state.shownArea(switches.workspaceSwitcher) != WorkspaceArea::Transcribe)
        return {};
    QString key = workspacearea::rawValue(m_state.activeArea()) + (switches.workspaceSwitcher ? u'+' : u'-')
        + (m_state.showMoreTools() ? u'+' : u'-');
    for (AppTab tab : moreTabs())
        key += u'|' + apptab::rawValue(tab);
    return key;
}

void SidebarView::highlightSelectedRow()
{
    const AppTab highlighted = sidebarrules::highlightedTab(m_deps.model->selectedTab());
    for (SidebarPageRow *row : std::as_const(m_rows))
        row->setSelected(apptab::fromRawValue(row->objectName()) == highlighted);
}

void SidebarView::rebuildList()
{
    m_listKey = listKey();
    auto *layout = static_cast<QVBoxLayout *>(m_list->layout());
    clearLayout(layout);
    m_rows.clear();
    m_employeeRows.clear();
    m_drawnEmployeeRows.clear();
    m_newAgent = nullptr;
    m_moreHeader = nullptr;
    layout->setContentsMargins(12, 4, 12, 4);
    const sidebarrules::PageSwitches switches = sidebarrules::PageSwitches::read(*m_deps.defaults);
    m_picker->setVisible(switches.workspaceSwitcher);
    m_picker->setText(workspacearea::rawValue(m_state.activeArea()) + QString::fromUtf8("  ▾"));
    m_picker->setAccessibleDescription(workspacearea::rawValue(m_state.activeArea()));
    const QString settingsHint = sidebarrules::settingsHint();
    switch (m_state.shownArea(switches.workspaceSwitcher)) {
    case WorkspaceArea::Transcribe: {
        layout->setSpacing(2);
        for (AppTab tab : sidebarrules::transcribeRows())
            addPageRow(layout, tab, QString(), tab == AppTab::Settings ? settingsHint : QString());
        const QList<AppTab> more = moreTabs();
        if (more.isEmpty())
            break;
        auto *header = new QPushButton(
            QString::fromUtf8("More") + (m_state.showMoreTools() ? QString::fromUtf8("  ▴") : QString::fromUtf8("  ▾")),
            m_list);
        header->setIcon(symbolIcon(QStringLiteral("ellipsis"), desktoppalette::secondary(this), 16, this));
        header->setIconSize(QSize(16, 16));
        header->setObjectName(QStringLiteral("more"));
        header->setFlat(true);
        header->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 16px; }"));
        header->setAccessibleName(QStringLiteral("More"));
        header->setAccessibleDescription(m_state.showMoreTools() ? QStringLiteral("Expanded")
                                                                 : QStringLiteral("Collapsed"));
        connect(header, &QPushButton::clicked, this, [this] {
            m_state.toggleMore();
            QMetaObject::invokeMethod(this, &SidebarView::rebuildList, Qt::QueuedConnection);
        });
        layout->addWidget(header);
        m_moreHeader = header;
        if (m_state.showMoreTools()) {
            for (AppTab tab : more)
                addPageRow(layout, tab, QString(), QString());
        }
        break;
    }
    case WorkspaceArea::Agents: {
        layout->setSpacing(3);
        addEmployeeRows(layout);
        auto *add = new QPushButton(QStringLiteral("New agent"), m_list);
        add->setIcon(symbolIcon(QStringLiteral("plus"), desktoppalette::secondary(this), 12, this));
        add->setIconSize(QSize(12, 12));
        add->setObjectName(QStringLiteral("new-agent"));
        add->setFlat(true);
        add->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 14px; }"));
        // Without the new-employee form the row says so rather than doing nothing.
        add->setEnabled(bool(m_deps.addEmployee));
        if (!m_deps.addEmployee)
            add->setToolTip(QStringLiteral("Not available yet."));
        connect(add, &QPushButton::clicked, this, [this] {
            if (m_deps.addEmployee)
                m_deps.addEmployee();
        });
        layout->addWidget(add);
        m_newAgent = add;
        if (m_employeeRows.isEmpty() && m_drawnEmployeeRows.isEmpty()) {
            QLabel *caption = sidebarLabel(QStringLiteral("Add a vantorix to get started."), 9, QFont::Normal, m_list);
            caption->setContentsMargins(14, 0, 14, 0);
            layout->addWidget(caption);
        }
        addPageRow(layout, AppTab::Settings, QString(), settingsHint);
        break;
    }
    case WorkspaceArea::Workflows:
        layout->setSpacing(2);
        addPageRow(layout, AppTab::Workflows, QStringLiteral("All workflows"), QString());
        addPageRow(layout, AppTab::Settings, QString(), settingsHint);
        break;
    }
    layout->addStretch(1);
}

void SidebarView::rebuildFoot()
{
    QLayout *layout = m_foot->layout();
    clearLayout(layout);
    m_account = nullptr;
    m_avatar = nullptr;
    m_upgrade = nullptr;
    m_connect = nullptr;
    const QString email = m_deps.userEmail ? m_deps.userEmail() : QString();
    if (email.isEmpty()) {
        m_accountName.clear();
        m_planLine.clear();
        m_connect = new QPushButton(QStringLiteral("Connect Account"), m_foot);
        m_connect->setFlat(true);
        m_connect->setIcon(symbolIcon(QStringLiteral("person.badge.plus"), desktoppalette::accentBlue(), 16, this));
        m_connect->setIconSize(QSize(16, 16));
        m_connect->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 12px 14px; font-weight: 600; }"));
        connect(m_connect, &QPushButton::clicked, this, [this] {
            if (m_deps.openWebPage)
                m_deps.openWebPage(QStringLiteral("/vantorix/connect"));
        });
        layout->addWidget(m_connect);
        return;
    }
    QString name;
    if (m_deps.profile)
        name =
            (m_deps.profile->firstName().trimmed() + QLatin1Char(' ') + m_deps.profile->lastName().trimmed()).trimmed();
    m_accountName = name.isEmpty() ? sidebarrules::nameFromEmail(email) : name;
    const bool pro = m_deps.plan && m_deps.plan->isPro();
    const bool upgrade = m_deps.plan && m_deps.plan->shouldShowUpgrade();
    m_planLine = sidebarrules::planLine(pro, upgrade);

    m_account = new QPushButton(m_foot);
    m_account->setFlat(true);
    m_account->setAccessibleName(outsidetext::accessibleText(m_accountName));
    m_account->setMinimumHeight(56);
    auto *row = new QHBoxLayout(m_account);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    if (m_deps.profile) {
        // The profile's photo, else its initial, redrawn as the profile changes.
        m_avatar = new AccountAvatar(email, 32, *m_deps.profile, m_account);
        m_avatar->setObjectName(QStringLiteral("account-avatar"));
        row->addWidget(m_avatar);
    } else {
        QLabel *avatar = sidebarLabel(m_accountName.left(1).toUpper(), 11, QFont::DemiBold, m_account);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setFixedSize(32, 32);
        avatar->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 16px; }")
                                  .arg(desktoppalette::accentBlue().name()));
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(avatar);
    }
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    QLabel *nameLabel = sidebarLabel(QString(), 10, QFont::DemiBold, m_account);
    nameLabel->setText(nameLabel->fontMetrics().elidedText(m_accountName, Qt::ElideRight, 130));
    nameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    names->addWidget(nameLabel);
    if (!m_planLine.isEmpty()) {
        QLabel *plan = sidebarLabel(m_planLine, 8, QFont::Medium, m_account);
        QPalette pal = plan->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::adaptiveAccentBlue(this));
        plan->setPalette(pal);
        plan->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(plan);
    }
    row->addLayout(names);
    row->addStretch(1);
    if (upgrade) {
        m_upgrade = new QPushButton(QStringLiteral("Upgrade"), m_account);
        m_upgrade->setToolTip(QStringLiteral("See what is left of Free and what Pro adds"));
        m_upgrade->setFixedHeight(22);
        m_upgrade->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                                " border-radius: 11px; padding: 0 9px; font-weight: 600; }")
                                     .arg(desktoppalette::accentBlue().name()));
        QPointer<DesktopShellModel> model(m_deps.model);
        connect(m_upgrade, &QPushButton::clicked, this, [model] {
            if (model)
                model->select(AppTab::Upgrade);
        });
        row->addWidget(m_upgrade);
    }
    // "chevron.up", pointing down while the menu is open.
    auto *chevron = new QLabel(m_account);
    chevron->setTextFormat(Qt::PlainText);
    chevron->setObjectName(QStringLiteral("account-chevron"));
    chevron->setAccessibleDescription(m_menu ? QStringLiteral("open") : QStringLiteral("closed"));
    chevron->setPixmap(
        QPixmap::fromImage(desktopsymbol::image(m_menu ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up"),
                                                desktoppalette::secondary(this), 10, devicePixelRatioF())));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    connect(m_account, &QPushButton::clicked, this, &SidebarView::openProfileMenu);
    layout->addWidget(m_account);
}

void SidebarView::openProfileMenu()
{
    if (m_menu) {
        m_menu->close();
        return;
    }
    const QString email = m_deps.userEmail ? m_deps.userEmail() : QString();
    QPointer<DesktopShellModel> model(m_deps.model);
    ProfileMenu::Actions actions;
    actions.openSettings = [model] {
        if (model)
            model->select(AppTab::Settings);
    };
    auto open = m_deps.openWebPage;
    actions.editProfile = [open] {
        if (open)
            open(QStringLiteral("/vantorix/dashboard"));
    };
    actions.billing = [open] {
        if (open)
            open(QStringLiteral("/vantorix/billing"));
    };
    actions.logOut = m_deps.signOut;
    m_menu = new ProfileMenu(email, m_planLine, m_deps.model->selectedTab() == AppTab::Settings, std::move(actions),
                             this);
    connect(m_menu, &ProfileMenu::closed, this,
            [this] { QMetaObject::invokeMethod(this, &SidebarView::rebuildFoot, Qt::QueuedConnection); });
    m_menu->adjustSize();
    const QPoint anchor = m_account ? m_account->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, height()));
    m_menu->move(anchor.x() + 8, anchor.y() - m_menu->sizeHint().height() - 4);
    m_menu->show();
    rebuildFoot();
}

SidebarPageRow *SidebarView::row(const QString &title) const
{
    for (SidebarPageRow *r : m_rows) {
        if (r->text() == title)
            return r;
    }
    return nullptr;
}

void SidebarView::addEmployeeRows(QVBoxLayout *layout)
{
    if (!m_deps.chatStore)
        return;
    const AppTab selected = m_deps.model->selectedTab();
    const std::optional<AIEmployee> current = m_deps.chatStore->selectedEmployee();
    const bool showsEmployee = selected == AppTab::AIEmployee || selected == AppTab::Workflows;
    for (const AIEmployee &employee : employeeorder::sortedForDisplay(m_deps.chatStore->employees())) {
        const QString id = employee.id;
        const auto open = [this, id] {
            openEmployee(id);
            m_deps.model->select(AppTab::AIEmployee);
            QMetaObject::invokeMethod(this, &SidebarView::rebuildList, Qt::QueuedConnection);
        };
        if (m_deps.makeEmployeeRow) {
            const bool isSelected = showsEmployee && current && current->id == employee.id;
            if (QWidget *drawn = m_deps.makeEmployeeRow(employee, isSelected, open, m_list)) {
                drawn->setObjectName(QStringLiteral("employee-") + employee.id);
                layout->addWidget(drawn);
                m_drawnEmployeeRows.append(drawn);
                continue;
            }
        }
        auto *row = new SidebarPageRow(employee.name, QString(), m_list);
        row->setObjectName(QStringLiteral("employee-") + employee.id);
        row->setToolTip(outsidetext::toolTip(employee.name));
        row->setSelected(showsEmployee && current && current->id == employee.id);
        connect(row, &QAbstractButton::clicked, this, open);
        layout->addWidget(row);
        m_employeeRows.append(row);
    }
}

void SidebarView::openEmployee(const QString &id)
{
    m_deps.chatStore->setSelectedEmployeeId(id);
    m_deps.chatStore->markRead(id);
}

void SidebarView::selectArea(WorkspaceArea area)
{
    m_state.setActiveArea(area);
    // The Agents area opens the selected employee, else the store's first.
    if (area == WorkspaceArea::Agents && m_deps.chatStore) {
        if (const std::optional<AIEmployee> employee = m_deps.chatStore->selectedEmployee())
            openEmployee(employee->id);
    }
    m_deps.model->select(sidebarrules::pageForArea(area));
    rebuildList();
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), desktoppalette::sidebarBackground(this));
    p.fillRect(QRect(width() - 1, 0, 1, height()), desktoppalette::hairline(this));
}

#include "moc_SidebarView.cpp"
