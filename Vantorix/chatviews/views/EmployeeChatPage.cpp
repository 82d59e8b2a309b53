#include "chatviews/views/EmployeeChatPage.h"

#include "foundation/OutsideText.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/ChatMessageRow.h"
#include "chatviews/views/ChatPillButton.h"
#include "chatviews/ChatMessageRules.h"
#include "chatviews/FloatingChatRules.h"
#include "chatviews/views/CompactMessageBubble.h"
#include "chatviews/views/EmployeeSwitcherPopover.h"
#include "chatviews/views/EmployeeSwitcherRow.h"

#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/views/SuggestionCard.h"
#include "chatviews/views/ToolCallCard.h"
#include "settings/views/DesktopPalette.h"
#include "settings/views/ElidedLabel.h"

#include "foundation/FileLog.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kChatAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);

QColor statusColour(EmployeeStatus status)
{
    switch (status) {
    case EmployeeStatus::NeedsHuman:
        return QColor(Qt::darkYellow);
    case EmployeeStatus::Error:
        return QColor(Qt::red);
    default:
        return kChatAccent;
    }
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 64);"));
    return line;
}

} // namespace

EmployeeChatPage::EmployeeChatPage(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    m_model = m_deps.model ? m_deps.model : new EmployeeChatPageModel(*m_deps.store, *m_deps.chat, this);
    setObjectName(QStringLiteral("employeeChatPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    m_headerLayout = headerLayout;
    headerLayout->setContentsMargins(32, 18, 32, 14);
    headerLayout->setSpacing(14);
    const std::optional<AIEmployee> first = m_model->employee();
    // The floating chat's chip wears a small avatar without its status dot.
    m_avatar = new EmployeeAvatarView(first.value_or(AIEmployee{}), m_deps.floating ? 26 : 40, !m_deps.floating,
                                      *m_deps.avatars, m_deps.avatarBase, header);
    headerLayout->addWidget(m_avatar);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // The name and the status line take the header's room that is left and
    // are cut with "…" to it; they never widen the page.
    auto *name = new ElidedLabel(QString(), header);
    QFont nameFont = name->font();
    nameFont.setPointSizeF(16.5);
    nameFont.setWeight(QFont::Bold);
    name->setFont(nameFont);
    m_name = name;
    m_status = chatviews::label(QString(), 9, QFont::Normal, header);
    m_status->setTextFormat(Qt::RichText);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_status->installEventFilter(this);
    titles->addWidget(m_name);
    titles->addWidget(m_status);
    headerLayout->addLayout(titles, 1);
    m_models = new QComboBox(header);
    m_models->setObjectName(QStringLiteral("modelPicker"));
    m_models->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    headerLayout->addWidget(m_models);
    connect(m_models, &QComboBox::activated, this,
            [this](int index) { m_model->models().setSelected(m_models->itemData(index).toString()); });
    if (m_deps.onPopOut) {
        // The symbol alone, centred in its 30 by 30 rounded tile.
        m_popOut = new ChatPillButton(header);
        m_popOut->setObjectName(QStringLiteral("popOutButton"));
        m_popOut->setToolTip(QStringLiteral("Open desktop sidebar"));
        m_popOut->setAccessibleName(QStringLiteral("Open desktop sidebar"));
        m_popOut->setCursor(Qt::PointingHandCursor);
        ChatPillButton::Look look;
        look.leading = QStringLiteral("arrow.up.forward.app.fill");
        look.leadingSize = 14;
        look.leadingColour = desktoppalette::secondary(palette());
        look.padX = 8;
        look.padY = 8;
        look.spacing = 0;
        look.radius = 8;
        QColor tile = palette().color(QPalette::Base);
        tile.setAlphaF(tile.alphaF() * 0.6f);
        look.fill = tile;
        m_popOut->setLook(look);
        m_popOut->setFixedSize(30, 30);
        connect(m_popOut, &QPushButton::clicked, this, [this] {
            if (m_employeeId)
                m_deps.onPopOut(*m_employeeId);
        });
        headerLayout->addWidget(m_popOut);
    }
    if (m_deps.onStartVoice) {
        m_voice = new QToolButton(header);
        m_voice->setText(QStringLiteral("Voice call"));
        connect(m_voice, &QToolButton::clicked, this, [this] {
            if (m_employeeId)
                m_deps.onStartVoice(*m_employeeId);
        });
        headerLayout->addWidget(m_voice);
    }
    outer->addWidget(header);
    outer->addWidget(divider(this));

    // The thread.
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget(m_scroll);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 16, 0, 16);
    m_columnLayout->setSpacing(0);
    // The empty state: the employee's avatar, an invitation, its role and,
    // on the desktop's pages, four suggestions for that role. The floating
    // chat's narrower one says hi without suggestions.
    m_emptyState = new QWidget(m_column);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *emptyLayout = new QVBoxLayout(m_emptyState);
    emptyLayout->setSpacing(m_deps.floating ? 12 : 22);
    emptyLayout->setContentsMargins(0, m_deps.floating ? 30 : 0, 0, 0);
    emptyLayout->addStretch(1);
    m_emptyAvatar = new EmployeeAvatarView(first.value_or(AIEmployee{}), m_deps.floating ? 56 : 72, false,
                                           *m_deps.avatars, m_deps.avatarBase, m_emptyState);
    if (!m_deps.floating) {
        auto *shadow = new QGraphicsDropShadowEffect(m_emptyAvatar);
        shadow->setBlurRadius(24);
        shadow->setOffset(0, 4);
        m_emptyAvatar->setGraphicsEffect(shadow);
    }
    emptyLayout->addWidget(m_emptyAvatar, 0, Qt::AlignHCenter);
    auto *emptyTexts = new QVBoxLayout;
    emptyTexts->setSpacing(6);
    m_emptyTitle = chatviews::label(QString(), m_deps.floating ? 10.5 : 15,
                                    m_deps.floating ? QFont::DemiBold : QFont::Bold, m_emptyState);
    m_emptyRole = chatviews::label(QString(), m_deps.floating ? 9 : 10, QFont::Normal, m_emptyState);
    {
        // Secondary, and still readable on the list's own background.
        const QWidget *viewport = m_scroll->viewport();
        QPalette role = m_emptyRole->palette();
        role.setColor(QPalette::WindowText,
                      employeechat::textColoursOn(viewport->palette().color(viewport->backgroundRole())).secondary);
        m_emptyRole->setPalette(role);
    }
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyRole->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    // A long role wraps as the title does instead of widening the page.
    m_emptyRole->setWordWrap(true);
    emptyTexts->addWidget(m_emptyTitle);
    emptyTexts->addWidget(m_emptyRole);
    emptyLayout->addLayout(emptyTexts);
    if (!m_deps.floating) {
        m_cardGrid = new QGridLayout;
        // Narrow side margins: two cards with their titles whole fit the
        // chat column beside the employee list (460 pixels in a 1280-pixel window).
        m_cardGrid->setContentsMargins(16, 0, 16, 0);
        m_cardGrid->setHorizontalSpacing(12);
        m_cardGrid->setVerticalSpacing(12);
        m_cardGrid->setColumnStretch(0, 1);
        m_cardGrid->setColumnStretch(1, 1);
        emptyLayout->addLayout(m_cardGrid);
    }
    emptyLayout->addStretch(1);
    m_columnLayout->addWidget(m_emptyState, 1);
    m_typingRow = messageRow(QStringLiteral("assistant"), QString());
    m_bubbles.clear(); // the typing row's bubble is no message
    if (auto *bubble = m_typingRow->findChild<ChatBubble *>()) {
        auto *dots = qobject_cast<QLabel *>(bubble->content());
        if (dots)
            dots->setText(QStringLiteral("• • •"));
    }
    m_typingRow->setObjectName(QStringLiteral("typingRow"));
    m_columnLayout->addWidget(m_typingRow);
    m_columnLayout->addStretch(0);
    m_scroll->setWidget(m_column);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        if (m_followBottom)
            m_scroll->verticalScrollBar()->setValue(max);
    });
    outer->addWidget(m_scroll, 1);

    // The failure line and the composer.
    m_failure = chatviews::label(QString(), 10, QFont::Normal, this);
    m_failure->setStyleSheet(QStringLiteral("color: #d93025; padding: 4px 32px;"));
    m_failure->setWordWrap(true);
    m_failure->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_failure->hide();
    outer->addWidget(m_failure);
    outer->addWidget(divider(this));
    auto *composerRow = new QWidget(this);
    auto *composerLayout = new QHBoxLayout(composerRow);
    composerLayout->setContentsMargins(32, 14, 32, 14);
    composerLayout->setSpacing(12);
    m_composer = new QPlainTextEdit(composerRow);
    m_composer->setObjectName(QStringLiteral("composer"));
    m_composer->setTabChangesFocus(true);
    m_composer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_composer->installEventFilter(this);
    m_send = new QToolButton(composerRow);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setArrowType(Qt::UpArrow);
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setFixedSize(36, 36);
    composerLayout->addWidget(m_composer, 1, Qt::AlignBottom);
    composerLayout->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addWidget(composerRow);
    connect(m_send, &QToolButton::clicked, this, &EmployeeChatPage::sendMessage);
    connect(m_composer, &QPlainTextEdit::textChanged, this, &EmployeeChatPage::updateComposer);

    if (m_deps.transparentBackground)
        setAttribute(Qt::WA_TranslucentBackground);
    if (m_deps.backdrop) {
        // The header lies on the window's own backdrop, not on this page's palette.
        const employeechat::TextColours colours = employeechat::textColoursOn(*m_deps.backdrop);
        QPalette name = m_name->palette();
        name.setColor(QPalette::WindowText, colours.primary);
        m_name->setPalette(name);
        QPalette status = m_status->palette();
        status.setColor(QPalette::WindowText, colours.secondary);
        m_status->setPalette(status);
    }
    if (m_deps.floating) {
        m_model->setFloating(true);
        m_models->hide();
        // The employee chip: the name opens the switcher of employees.
        m_name->hide();
        m_switch = new QToolButton(header);
        m_switch->setObjectName(QStringLiteral("employeeSwitcherChip"));
        m_switch->setAccessibleName(QStringLiteral("Switch employee"));
        m_switch->setToolTip(QStringLiteral("Switch employee"));
        m_switch->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m_switch->setAutoRaise(true);
        QFont chipFont = m_switch->font();
        chipFont.setPointSizeF(13);
        chipFont.setWeight(QFont::DemiBold);
        m_switch->setFont(chipFont);
        titles->insertWidget(0, m_switch);
        connect(m_switch, &QToolButton::clicked, this, &EmployeeChatPage::openSwitcher);
        titles->setSpacing(1);
        headerLayout->setContentsMargins(14, 12, 14, 12);
        headerLayout->setSpacing(8);
        composerLayout->setContentsMargins(12, 10, 12, 10);
        composerLayout->setSpacing(8);
        // Narrow: the name is cut rather than widening the sidebar.
        m_switch->setMinimumWidth(48);
        m_status->setMinimumWidth(48);
        m_composer->setMinimumWidth(80);
        QPalette secondary = m_status->palette();
        secondary.setColor(QPalette::WindowText,
                           employeechat::textColoursOn(palette().color(QPalette::Window)).secondary);
        m_status->setPalette(secondary);
    }
    connect(m_model, &EmployeeChatPageModel::changed, this, &EmployeeChatPage::scheduleRefresh);
    connect(m_model, &EmployeeChatPageModel::replyGrew, this, &EmployeeChatPage::replyGrew);
    connect(m_deps.store, &EmployeeChatStore::selectedEmployeeIdChanged, this, [this] {
        scheduleRefresh();
        // Another conversation picked: the next keys are its message.
        if (isVisible())
            focusComposerLater();
    });
    refresh();
}

void EmployeeChatPage::fitHeaderTexts()
{
    // Before its first layout the line has no width yet: the whole texts.
    const int width = m_status->width() > 1 ? m_status->contentsRect().width() : QWIDGETSIZE_MAX;
    const QFontMetrics status = m_status->fontMetrics();
    const QString role = status.elidedText(m_statusRole, Qt::ElideRight,
                                           width - status.horizontalAdvance(m_statusTailText));
    m_status->setText(role.toHtmlEscaped() + m_statusTail);
    // The whole line in the tooltip while the role is cut (none otherwise).
    m_status->setToolTip(outsidetext::toolTip(role != m_statusRole ? m_statusRole + m_statusTailText : QString()));
    if (m_switch && !m_chipName.isEmpty()) {
        // The chip names the employee in the room of the line under it.
        const QString mark = QStringLiteral("  ▾");
        const QFontMetrics chip = m_switch->fontMetrics();
        const int room = width - chip.horizontalAdvance(mark)
            - 2 * m_switch->style()->pixelMetric(QStyle::PM_ButtonMargin);
        m_switch->setText(chip.elidedText(m_chipName, Qt::ElideRight, room) + mark);
    }
}

void EmployeeChatPage::fitComposerPlaceholder()
{
    // One line, cut with "…": a long name would wrap it under the field's edge.
    const int room = m_composer->viewport()->width() - 2 * int(m_composer->document()->documentMargin()) - 2;
    m_composer->setPlaceholderText(
        m_composer->width() > 1 ? m_composer->fontMetrics().elidedText(m_placeholder, Qt::ElideRight, std::max(room, 0))
                                : m_placeholder);
}

bool EmployeeChatPage::showsTypingRow() const
{
    return !m_typingRow->isHidden();
}

bool EmployeeChatPage::showsEmptyState() const
{
    return !m_emptyState->isHidden();
}

void EmployeeChatPage::sendMessage()
{
    if (!m_employeeId)
        return;
    if (m_model->send(m_composer->toPlainText()))
        m_composer->clear();
    else
        refresh();
}

bool EmployeeChatPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_status && event->type() == QEvent::Resize)
        fitHeaderTexts();
    if (watched == m_composer && event->type() == QEvent::Resize)
        fitComposerPlaceholder();
    if (watched == m_composer && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            sendMessage();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EmployeeChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->viewShown();
    if (m_employeeId)
        m_deps.store->markRead(*m_employeeId);
    focusComposerLater();
}

void EmployeeChatPage::focusComposerLater()
{
    // Once the page and its composer are on screen.
    QTimer::singleShot(0, m_composer, [composer = m_composer] { composer->setFocus(Qt::OtherFocusReason); });
}

void EmployeeChatPage::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void EmployeeChatPage::replyGrew(const QUuid &messageId)
{
    if (!m_grown.contains(messageId))
        m_grown.append(messageId);
    if (m_growthQueued)
        return;
    m_growthQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_growthQueued = false;
        applyGrowth();
    });
}

void EmployeeChatPage::applyGrowth()
{
    const QList<QUuid> grown = std::exchange(m_grown, {});
    // A whole refresh on its way takes the new text as well.
    if (m_refreshQueued)
        return;
    for (const QUuid &id : grown) {
        // The row of a growing reply, looked for from the newest.
        qsizetype index = m_shown.size() - 1;
        while (index >= 0 && m_shown[index].first != id)
            --index;
        const std::optional<ChatMessage> message = m_model->message(id);
        MarkdownContentView *view = index >= 0 ? m_markdownViews.value(index) : nullptr;
        if (!message || !view || message->content.isEmpty()) {
            // Not shown yet, or its first text: the row is made (again) by a whole refresh.
            scheduleRefresh();
            return;
        }
        view->setContent(message->content);
        m_shown[index].second = message->content + m_toolSignatures.value(index);
    }
    followBottomLater();
}

void EmployeeChatPage::followBottomLater()
{
    m_followBottom = true;
    QTimer::singleShot(0, this, [this] {
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
        m_followBottom = false;
    });
}

void EmployeeChatPage::refresh()
{
    const std::optional<AIEmployee> employee = m_model->employee();
    if (!employee) {
        m_employeeId.reset();
        if (m_switch) {
            // No employee at all: the floating chat's chip still names the program.
            m_chipName = QStringLiteral("Vantorix");
            m_statusRole.clear();
            m_statusTail = floatingchat::status(std::nullopt).label.toHtmlEscaped();
            m_statusTailText.clear();
            fitHeaderTexts();
        }
        setEnabled(false);
        return;
    }
    setEnabled(true);
    if (m_employeeId != employee->id) {
        const bool first = !m_employeeId.has_value();
        m_employeeId = employee->id;
        if (!first) {
            m_composer->clear();
            m_deps.store->markRead(employee->id);
        }
    }
    m_avatar->setEmployee(*employee);
    m_name->setText(employee->name);
    // A short name is never cut: the header gives a long one a good part of its room first.
    m_name->setMinimumWidth(std::min(m_name->sizeHint().width(), 160));
    m_chipName = employee->name;
    m_statusRole.clear();
    m_statusTail.clear();
    m_statusTailText.clear();
    if (m_deps.floating) {
        // The floating chat's status line: "Available" while the employee is idle.
        const floatingchat::Status shown = floatingchat::status(employee);
        m_statusTail = shown.colour ? QStringLiteral("<span style=\"color: %1\">%2</span>")
                                          .arg(shown.colour->name(), shown.label.toHtmlEscaped())
                                    : shown.label.toHtmlEscaped();
    } else {
        m_statusRole = employee->role;
        if (const std::optional<QString> label = employeechat::statusLabel(employee->status)) {
            m_statusTail = QStringLiteral(" <span style=\"color: gray\">·</span> <span style=\"color: %1\">%2</span>")
                               .arg(statusColour(employee->status).name(), label->toHtmlEscaped());
            m_statusTailText = QStringLiteral(" · ") + *label;
        }
    }
    fitHeaderTexts();
    refreshEmptyState(*employee);
    m_placeholder = employeechat::composerPlaceholder(employee->name);
    fitComposerPlaceholder();
    refreshThread(*employee);
    refreshModels();
    const std::optional<QString> failure = m_model->failure();
    m_failure->setText(failure.value_or(QString()));
    m_failure->setVisible(failure.has_value());
    updateComposer();
}

void EmployeeChatPage::refreshThread(const AIEmployee &employee)
{
    const QList<ChatMessage> thread = m_deps.store->messages(employee.id);
    QList<QPair<QUuid, QString>> wanted;
    wanted.reserve(thread.size());
    for (const ChatMessage &m : thread) {
        // A reply's row is made again when its text or its tool calls change.
        wanted.append({m.id, m.content + toolSignature(m.id)});
    }
    const bool typing = m_deps.chat->waiting(employee.id) > 0;
    const bool changed = wanted != m_shown || typing == m_typingRow->isHidden();
    if (wanted != m_shown) {
        // Rows of messages already shown stay; the rest are made anew.
        qsizetype kept = 0;
        while (kept < m_shown.size() && kept < wanted.size() && m_shown[kept] == wanted[kept])
            ++kept;
        // A reply that only grew (no tool call changed) takes its new text in place.
        const qsizetype last = wanted.size() - 1;
        if (kept == last && m_shown.size() == wanted.size() && m_shown[last].first == wanted[last].first
            && m_toolSignatures.value(last) == toolSignature(thread[last].id) && !thread[last].content.isEmpty()
            && m_markdownViews.value(last)) {
            m_markdownViews[last]->setContent(thread[last].content);
            m_shown = wanted;
            kept = wanted.size();
        }
        for (qsizetype i = m_rows.size() - 1; i >= kept; --i)
            delete m_rows.takeAt(i);
        m_bubbles = m_bubbles.mid(0, kept);
        m_markdownViews = m_markdownViews.mid(0, kept);
        m_toolSignatures = m_toolSignatures.mid(0, kept);
        for (qsizetype i = kept; i < thread.size(); ++i) {
            QWidget *row = m_deps.floating ? compactRow(thread[i])
                                           : messageRow(thread[i].role, thread[i].content, thread[i].id);
            m_columnLayout->insertWidget(m_columnLayout->indexOf(m_typingRow), row);
            row->show();
            m_rows.append(row);
            // An empty reply's row is made again when its text comes (its bubble is hidden).
            m_markdownViews.append(thread[i].content.isEmpty() ? nullptr : row->findChild<MarkdownContentView *>());
            m_toolSignatures.append(toolSignature(thread[i].id));
        }
        m_shown = wanted;
    }
    m_emptyState->setVisible(thread.isEmpty() && !typing);
    m_typingRow->setVisible(typing);
    if (changed)
        followBottomLater();
}

QString EmployeeChatPage::toolSignature(const QUuid &messageId) const
{
    QString signature;
    for (const AgentToolCall &call : m_model->toolCalls(messageId))
        signature +=
            QStringLiteral("\x1f%1%2%3").arg(call.id).arg(int(call.status)).arg(call.result.value_or(QString()));
    return signature;
}

QList<ToolCallCard *> EmployeeChatPage::toolCards() const
{
    QList<ToolCallCard *> cards;
    for (QWidget *row : m_rows)
        cards += row->findChildren<ToolCallCard *>();
    return cards;
}

void EmployeeChatPage::refreshModels()
{
    const chatmodels::ModelList models = m_model->models().shownModels();
    const QString selected = m_model->models().selected();
    QList<QPair<QString, QString>> listed;
    for (int i = 0; i < m_models->count(); ++i)
        listed.append({m_models->itemData(i).toString(), m_models->itemText(i)});
    if (listed != models) {
        m_models->clear();
        for (const auto &entry : models)
            m_models->addItem(entry.second, entry.first);
    }
    m_models->setCurrentIndex(m_models->findData(selected));
    m_models->setVisible(!models.isEmpty() && !m_deps.floating);
}

void EmployeeChatPage::addHeaderWidget(QWidget *widget)
{
    widget->setParent(m_headerLayout->parentWidget());
    m_headerLayout->addWidget(widget, 0, Qt::AlignVCenter);
    widget->show();
}

void EmployeeChatPage::refreshEmptyState(const AIEmployee &employee)
{
    m_emptyAvatar->setEmployee(employee);
    const QColor accent = avatarview::accentOf(employee.accentHex);
    if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_emptyAvatar->graphicsEffect())) {
        QColor glow = accent;
        glow.setAlphaF(0.3f);
        shadow->setColor(glow);
    }
    m_emptyTitle->setText(outsidetext::wrappable(
        (m_deps.floating ? QStringLiteral("Say hi to ") : QStringLiteral("Start a conversation with "))
        + outsidetext::bounded(employee.name, outsidetext::kLineCharacters)));
    m_emptyRole->setText(outsidetext::wrappable(employee.role, outsidetext::kLineCharacters));
    if (!m_cardGrid)
        return;
    const QString cardsFor = employee.role + QLatin1Char('\x1f') + accent.name();
    if (cardsFor == m_cardsFor)
        return;
    m_cardsFor = cardsFor;
    qDeleteAll(m_cards);
    m_cards.clear();
    const QList<employeechat::Suggestion> &suggestions = employeechat::suggestionsForRole(employee.role);
    for (qsizetype i = 0; i < suggestions.size(); ++i) {
        auto *card = new SuggestionCard(suggestions[i], accent, m_emptyState);
        const QString prompt = suggestions[i].prompt;
        connect(card, &SuggestionCard::clicked, this, [this, prompt] { useSuggestion(prompt); });
        m_cardGrid->addWidget(card, int(i / 2), int(i % 2));
        card->show();
        m_cards.append(card);
    }
}

void EmployeeChatPage::useSuggestion(const QString &prompt)
{
    // The prompt takes the composer's place and goes at once.
    m_composer->setPlainText(prompt);
    verboseLog(QStringLiteral("[EmployeeChatView] Suggestion sent"));
    sendMessage();
}

void EmployeeChatPage::openSwitcher()
{
    if (m_switcher) {
        m_switcher->close();
        return;
    }
    m_switcher = new EmployeeSwitcherPopover(*m_deps.store, *m_deps.avatars, m_deps.avatarBase, this);
    m_switcher->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_switcher, &EmployeeSwitcherPopover::selected, this, [this](const QString &id) {
        // The popover only reports; the chat selects and marks read.
        if (m_switcher)
            m_switcher->close();
        m_deps.store->setSelectedEmployeeId(id);
        m_deps.store->markRead(id);
        verboseLog(QStringLiteral("[FloatingChatWidget] Switched to employee %1").arg(id));
    });
    m_switcher->move(m_switch->mapToGlobal(QPoint(0, m_switch->height())));
    m_switcher->show();
    verboseLog(QStringLiteral("[FloatingChatWidget] Switcher shows %1 employees").arg(m_switcher->rows().size()));
}

QWidget *EmployeeChatPage::compactRow(const ChatMessage &message)
{
    // Not capped at its one-line height: a long message wraps.
    auto *row = new QWidget(m_column);
    auto *stack = new QVBoxLayout(row);
    stack->setContentsMargins(12, 4, 12, 4);
    stack->setSpacing(6);
    const std::optional<AIEmployee> employee = m_model->employee();
    const bool own = employeechat::isOwnMessage(message.role);
    // An agent reply's tool calls, above its text.
    for (const AgentToolCall &call : own ? QList<AgentToolCall>() : m_model->toolCalls(message.id))
        stack->addWidget(toolCard(call, row));
    const QColor accent = avatarview::accentOf(employee ? employee->accentHex : QString());
    auto *bubble = new CompactMessageBubble(message, accent, employee, *m_deps.avatars, m_deps.avatarBase, row);
    connect(bubble, &CompactMessageBubble::linkActivated, this, [this](const QString &address) {
        const QUrl url(address);
        if (m_deps.openLink && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            m_deps.openLink(url);
    });
    if (!own && message.content.isEmpty())
        bubble->hide();
    stack->addWidget(bubble);
    m_bubbles.append(bubble->bubble());
    return row;
}

QWidget *EmployeeChatPage::messageRow(const QString &role, const QString &content, const QUuid &id)
{
    if (!content.isEmpty())
        return chatMessageRow(role, content, id);
    const bool user = role == QLatin1String("user");
    auto *row = new QWidget(m_column);
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(32, 6, 32, 6);
    layout->setSpacing(16);
    QWidget *text = nullptr;
    if (user || role != QLatin1String("assistant") || content.isEmpty()) {
        auto *label = new QLabel(content);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setPointSizeF(11);
        label->setFont(font);
        if (user) {
            QPalette white = label->palette();
            white.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(white);
        }
        text = label;
    } else {
        auto *markdown = new MarkdownContentView(content, false);
        connect(markdown, &MarkdownContentView::linkActivated, this, [this](const QString &address) {
            const QUrl url(address);
            if (m_deps.openLink && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
                m_deps.openLink(url);
        });
        text = markdown;
    }
    QColor fill = user ? kChatAccent : palette().color(QPalette::Base);
    if (!user)
        fill.setAlphaF(0.8f);
    auto *bubble = new ChatBubble(text, fill, row);
    bubble->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    if (user) {
        layout->addSpacing(80);
        layout->addStretch(1);
        layout->addWidget(bubble, 0, Qt::AlignTop);
    } else {
        // An agent reply's tool calls, above its text.
        const QList<AgentToolCall> calls = id.isNull() ? QList<AgentToolCall>() : m_model->toolCalls(id);
        if (calls.isEmpty()) {
            layout->addWidget(bubble, 0, Qt::AlignTop);
        } else {
            auto *stack = new QVBoxLayout;
            stack->setSpacing(6);
            for (const AgentToolCall &call : calls) {
                stack->addWidget(toolCard(call, row));
                verboseLog(QStringLiteral("[EmployeeChatView] Tool card: %1").arg(call.actionLabel()));
            }
            if (content.isEmpty())
                bubble->hide();
            stack->addWidget(bubble);
            layout->addLayout(stack);
        }
        layout->addStretch(1);
        layout->addSpacing(80);
    }
    m_bubbles.append(bubble);
    return row;
}

// A message with its avatar, the reply's header, its markdown and the hover
// actions; an agent reply's tool calls above it.
QWidget *EmployeeChatPage::chatMessageRow(const QString &role, const QString &content, const QUuid &id)
{
    ChatMessage message(role, content);
    if (!id.isNull())
        message = m_model->message(id).value_or(message);
    const bool own = chatrows::isUsersMessage(role);
    auto *row = new ChatMessageRow(message, own ? std::nullopt : m_model->employee(), m_deps.avatars, m_deps.avatarBase,
                                   m_column);
    connect(row, &ChatMessageRow::linkActivated, this, [this](const QString &address) {
        const QUrl url(address);
        if (m_deps.openLink && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
            m_deps.openLink(url);
    });
    m_bubbles.append(row->bubble());
    const QList<AgentToolCall> calls = own || id.isNull() ? QList<AgentToolCall>() : m_model->toolCalls(id);
    if (calls.isEmpty())
        return row;
    auto *holder = new QWidget(m_column);
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto *stack = new QVBoxLayout(holder);
    stack->setContentsMargins(76, 6, 112, 0);
    stack->setSpacing(6);
    for (const AgentToolCall &call : calls) {
        stack->addWidget(toolCard(call, holder));
        verboseLog(QStringLiteral("[EmployeeChatView] Tool card: %1").arg(call.actionLabel()));
    }
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(holder);
    column->addWidget(row);
    auto *both = new QWidget(m_column);
    both->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    both->setLayout(column);
    holder->setParent(both);
    row->setParent(both);
    return both;
}

ToolCallCard *EmployeeChatPage::toolCard(const AgentToolCall &call, QWidget *parent)
{
    return ToolCallCard::remembering(call, m_openToolCalls, QStringLiteral("EmployeeChatView"), parent);
}

void EmployeeChatPage::updateComposer()
{
    const QString text = m_composer->toPlainText();
    m_send->setEnabled(m_model->canSend(text));
    const int lines = m_composer->document()->blockCount();
    const int lineHeight = m_composer->fontMetrics().lineSpacing();
    m_composer->setFixedHeight(employeechat::composerHeight(lines, lineHeight)
                               + 2 * static_cast<int>(m_composer->document()->documentMargin()) + 4);
}

#include "moc_EmployeeChatPage.cpp"
