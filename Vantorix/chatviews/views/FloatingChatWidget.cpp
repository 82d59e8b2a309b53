#include "chatviews/views/FloatingChatWidget.h"

#include "settings/views/ElidedLabel.h"

#include "foundation/OutsideText.h"

#include "chatviews/FloatingChatRules.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "chatviews/views/FloatingChatBubble.h"
#include "chatviews/views/FloatingChatIconButton.h"

#include "chat/EmployeeChatStore.h"
#include "desktop/EmployeeOrder.h"
#include "foundation/FileLog.h"

#include "floatingbar/FloatingChatController.h"
#include "floatingbar/views/RestoreFocusFilter.h"
#include "floatingbar/views/WindowDragArea.h"

#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QShortcut>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

FloatingChatWidget::FloatingChatWidget(Actions actions, NotificationCenter &notifications,
                                       FocusRestoration::Inputs &focusedInputs, Clock &clock, Scheduler &scheduler,
                                       QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_focusedInputs(focusedInputs), m_clock(clock),
      m_scheduler(scheduler)
{
    m_stack = new QStackedLayout(this);
    // The hidden mode's content sets no minimum on the shown one.
    m_stack->setSizeConstraint(QLayout::SetNoConstraint);

    m_expanded = new QWidget(this);
    m_expanded->setObjectName(QStringLiteral("floatingChatExpanded"));
    m_expanded->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_expanded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new QWidget(m_expanded);
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(14, 12, 14, 12);
    header->setSpacing(10);
    m_title = new ElidedLabel(QStringLiteral("Vantorix"), m_header);
    header->addWidget(m_title, 1);
    m_collapse = new FloatingChatIconButton(FloatingChatIconButton::Symbol::Minus, QStringLiteral("Collapse sidebar"),
                                            m_header);
    m_collapse->setObjectName(QStringLiteral("collapseSidebar"));
    connect(m_collapse, &QAbstractButton::clicked, this, [this] { setMode(FloatingChatMode::Collapsed, true); });
    m_close = new FloatingChatIconButton(FloatingChatIconButton::Symbol::Cross, QStringLiteral("Close sidebar"),
                                         m_header);
    m_close->setObjectName(QStringLiteral("closeSidebar"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    header->addWidget(m_collapse);
    header->addWidget(m_close);
    // Esc closes the open chat as its close button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        // What the chat opened over itself (the employee switcher) closes first.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            for (QWidget *up = popup->parentWidget(); up; up = up->parentWidget())
                if (up == this) {
                    popup->close();
                    return;
                }
        }
        if (m_mode == FloatingChatMode::Expanded && m_actions.onClose)
            m_actions.onClose();
    });
    column->addWidget(m_header);
    column->addStretch(1);
    m_input = new QLineEdit(m_expanded);
    m_input->setObjectName(QStringLiteral("floatingChatInput"));
    m_input->setReadOnly(true);
    m_input->setEnabled(false);
    m_input->setPlaceholderText(QStringLiteral("Message…"));
    column->addWidget(m_input);
    m_stack->addWidget(m_expanded);

    m_bubbleView = new FloatingChatBubble;
    m_bubble = new WindowDragArea(m_bubbleView, true, this);
    m_bubble->setToolTip(outsidetext::toolTip(floatingchat::kBubbleToolTip));
    m_bubble->setAccessibleName(QStringLiteral("Vantorix"));
    m_bubble->setAccessibleDescription(floatingchat::kBubbleToolTip);
    m_bubble->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_bubble, &WindowDragArea::doubleClicked, this, [this] { setMode(FloatingChatMode::Expanded, true); });
    connect(m_bubble, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu *menu = makeBubbleMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_bubble->mapToGlobal(at));
        QStringList items;
        for (const QAction *action : menu->actions())
            if (!action->isSeparator())
                items << (action->menu()
                              ? QStringLiteral("%1 (%2)").arg(action->text()).arg(action->menu()->actions().size())
                              : action->text());
        verboseLog(QStringLiteral("[FloatingChatWidget] Bubble menu shown: %1").arg(items.join(QStringLiteral(", "))));
    });
    m_stack->addWidget(m_bubble);

    notifications.observe(FloatingChatController::kExpandDesktopChat, this,
                          [this] { setMode(FloatingChatMode::Expanded, true); });
}

void FloatingChatWidget::setMode(FloatingChatMode mode, bool byUser)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_stack->setCurrentWidget(mode == FloatingChatMode::Expanded ? m_expanded : static_cast<QWidget *>(m_bubble));
    updateGeometry();
    if (mode == FloatingChatMode::Collapsed)
        refreshBubble();
    if (byUser && changed && m_actions.onModeChange)
        m_actions.onModeChange(mode);
}

QSize FloatingChatWidget::minimumSizeHint() const
{
    const QWidget *shown = m_stack->currentWidget();
    return shown ? shown->minimumSizeHint() : QWidget::minimumSizeHint();
}

void FloatingChatWidget::setConversation(QWidget *conversation)
{
    auto *column = qobject_cast<QVBoxLayout *>(m_expanded->layout());
    if (!column || !conversation)
        return;
    if (m_conversation)
        m_conversation->deleteLater();
    m_conversation = conversation;
    conversation->setParent(m_expanded);
    // The conversation takes the stretch and the input's place.
    if (QLayoutItem *stretch = column->itemAt(column->count() - 2); stretch && stretch->spacerItem())
        column->removeItem(stretch);
    m_input->hide();
    column->insertWidget(column->indexOf(m_input), conversation, 1);
    if (auto *page = qobject_cast<EmployeeChatPage *>(conversation)) {
        // One header: the conversation's employee chip, then collapse and close.
        page->addHeaderWidget(m_collapse);
        page->addHeaderWidget(m_close);
        m_header->hide();
        // The composer gets the keyboard focus back after a click elsewhere
        // in the panel or a trip to another application.
        new RestoreFocusFilter(page->composer(), QStringLiteral("floatingChat"), m_focusedInputs, m_clock, m_scheduler);
        m_store = page->store();
        m_bubbleView->setAvatars(page->avatars(), page->avatarBase());
        if (m_store) {
            connect(m_store, &EmployeeChatStore::employeesChanged, this, &FloatingChatWidget::refreshBubble);
            connect(m_store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &FloatingChatWidget::refreshBubble);
        }
        refreshBubble();
    } else {
        // The conversation names the employee and its status itself.
        m_title->hide();
    }
    verboseLog(QStringLiteral("[FloatingChatWidget] Conversation shown"));
}

void FloatingChatWidget::setEmployee(const std::optional<QString> &employeeName)
{
    // A name for the user, never the employee's identifier.
    m_title->setText(employeeName && !employeeName->isEmpty() ? *employeeName : QStringLiteral("Vantorix"));
}

void FloatingChatWidget::refreshBubble()
{
    const std::optional<AIEmployee> employee = m_store ? m_store->selectedEmployee() : std::nullopt;
    m_bubbleView->setEmployee(employee);
    // A screen reader hears the badge too.
    QString name = employee ? employee->name : QStringLiteral("Vantorix");
    if (const std::optional<QString> badge = employee ? floatingchat::badgeText(employee->unreadCount) : std::nullopt)
        name += QStringLiteral(", %1 unread").arg(*badge);
    m_bubble->setAccessibleName(outsidetext::accessibleText(name));
}

QMenu *FloatingChatWidget::makeBubbleMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("floatingChatBubbleMenu"));
    menu->addAction(QStringLiteral("Open in main window"), this, [this] {
        if (m_actions.onPopIntoMain)
            m_actions.onPopIntoMain();
    });
    menu->addAction(QStringLiteral("Voice call"), this, [this] {
        if (m_actions.onStartVoice)
            m_actions.onStartVoice();
    });
    menu->addSeparator();
    QMenu *switcher = menu->addMenu(QStringLiteral("Switch employee"));
    const QList<AIEmployee> employees = m_store ? employeeorder::sortedForDisplay(m_store->employees())
                                                : QList<AIEmployee>();
    for (const AIEmployee &e : employees) {
        const QString id = e.id;
        switcher->addAction(e.name, this, [this, id] { selectEmployee(id); });
    }
    switcher->setEnabled(!employees.isEmpty());
    menu->addSeparator();
    menu->addAction(QStringLiteral("Close"), this, [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    });
    return menu;
}

void FloatingChatWidget::selectEmployee(const QString &id)
{
    if (!m_store)
        return;
    m_store->setSelectedEmployeeId(id);
    m_store->markRead(id);
    verboseLog(QStringLiteral("[FloatingChatWidget] Switched to employee %1").arg(id));
}

#include "moc_FloatingChatWidget.cpp"
