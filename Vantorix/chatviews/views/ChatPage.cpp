#include "chatviews/views/ChatPage.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/ChatPageModel.h"
#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/AgentTreePanel.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/ChatMessageRow.h"
#include "chatviews/ChatMessageRules.h"
#include "chatviews/views/ToolCallCard.h"

#include "foundation/FileLog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kPageAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);

} // namespace

ChatPage::ChatPage(ChatPageModel &model, QWidget *parent) : ChatPage(model, parent, Speaker{}) {}

ChatPage::ChatPage(ChatPageModel &model, QWidget *parent, Speaker speaker)
    : QWidget(parent), m_model(model), m_speaker(std::move(speaker))
{
    setObjectName(QStringLiteral("chatPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(32, 24, 32, 20);
    header->setSpacing(16);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(chatviews::label(QStringLiteral("Chat"), 21, QFont::Bold, this));
    titles->addWidget(chatviews::label(QStringLiteral("AI-powered conversation"), 10.5, QFont::Normal, this));
    header->addLayout(titles);
    header->addStretch(1);
    m_models = new QComboBox(this);
    m_models->setObjectName(QStringLiteral("chatModelPicker"));
    m_models->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_models, &QComboBox::activated, this,
            [this](int index) { m_model.models().setSelected(m_models->itemData(index).toString()); });
    header->addWidget(m_models);
    m_agent = new QPushButton(QStringLiteral("Agent"), this);
    m_agent->setObjectName(QStringLiteral("agentSwitch"));
    m_agent->setCheckable(true);
    connect(m_agent, &QPushButton::clicked, this, [this](bool on) { m_model.setAgentModeEnabled(on); });
    header->addWidget(m_agent);
    auto *fresh = new QToolButton(this);
    fresh->setObjectName(QStringLiteral("newConversation"));
    fresh->setText(QStringLiteral("+"));
    fresh->setToolTip(QStringLiteral("New conversation"));
    connect(fresh, &QToolButton::clicked, this, [this] { m_model.startNewConversation(); });
    header->addWidget(fresh);
    outer->addLayout(header);

    // The empty state: four chips in two rows.
    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(24);
    empty->addStretch(1);
    auto *title = chatviews::label(QStringLiteral("Start a conversation"), 16.5, QFont::Bold, m_empty);
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = chatviews::label(QStringLiteral("Ask anything -- Vantorix is powered by AI"), 11, QFont::Normal,
                                      m_empty);
    subtitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(title);
    empty->addWidget(subtitle);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(60, 0, 60, 0);
    grid->setVerticalSpacing(12);
    int cell = 0;
    for (const chatpage::Suggestion &s : chatpage::suggestions()) {
        auto *chip = new QPushButton(s.title + QStringLiteral("   ↗"), m_empty);
        chip->setObjectName(QStringLiteral("suggestionChip"));
        chip->setToolTip(s.prompt);
        chip->setAccessibleName(s.title);
        const QString prompt = s.prompt;
        connect(chip, &QPushButton::clicked, this, [this, prompt] {
            m_composer->setPlainText(prompt);
            sendMessage();
        });
        grid->addWidget(chip, cell / 2, cell % 2);
        m_chips.append(chip);
        ++cell;
    }
    empty->addLayout(grid);
    empty->addStretch(1);
    outer->addWidget(m_empty, 1);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(m_scroll);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 16, 0, 16);
    m_listLayout->setSpacing(0);
    m_scroll->setWidget(m_list);
    outer->addWidget(m_scroll, 1);

    auto *composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(32, 16, 32, 16);
    composerRow->setSpacing(12);
    m_composer = new QPlainTextEdit(this);
    m_composer->setObjectName(QStringLiteral("chatComposer"));
    m_composer->setPlaceholderText(QStringLiteral("Message Vantorix..."));
    m_composer->setTabChangesFocus(true);
    m_composer->installEventFilter(this);
    m_send = new QToolButton(this);
    m_send->setObjectName(QStringLiteral("chatSend"));
    m_send->setArrowType(Qt::UpArrow);
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setFixedSize(36, 36);
    composerRow->addWidget(m_composer, 1, Qt::AlignBottom);
    composerRow->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addLayout(composerRow);
    connect(m_send, &QToolButton::clicked, this, &ChatPage::sendMessage);
    connect(m_composer, &QPlainTextEdit::textChanged, this, &ChatPage::updateComposer);
    connect(&m_model, &ChatPageModel::changed, this, &ChatPage::scheduleRefresh);
    refresh();
}

bool ChatPage::showsEmptyState() const
{
    return !m_empty->isHidden();
}

void ChatPage::sendMessage()
{
    if (m_model.send(m_composer->toPlainText()))
        m_composer->clear();
}

bool ChatPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_composer && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            sendMessage(); // never blocked while a reply is awaited
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ChatPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.viewShown();
    QTimer::singleShot(0, m_composer, [c = m_composer] { c->setFocus(Qt::OtherFocusReason); });
}

void ChatPage::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void ChatPage::refresh()
{
    const chatmodels::ModelList models = m_model.models().shownModels();
    m_models->clear();
    for (const auto &entry : models)
        m_models->addItem(entry.second, entry.first);
    m_models->setCurrentIndex(m_models->findData(m_model.models().selected()));
    m_agent->setChecked(m_model.agentModeEnabled());
    m_agent->setToolTip(m_model.agentModeEnabled()
                            ? QStringLiteral("Agent mode on — can search local files & run commands")
                            : QStringLiteral("Agent mode off — plain chat"));

    const QList<ChatMessage> &messages = m_model.messages();
    m_empty->setVisible(messages.isEmpty());
    m_scroll->setVisible(!messages.isEmpty());
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const ChatMessage &m : messages) {
        const bool assistant = m.role == QLatin1String("assistant");
        if (assistant) {
            if (const QList<AgentActivityNode> nodes = m_model.agentNodes(m.id); !nodes.isEmpty()) {
                auto *tree = new AgentTreePanel(nodes, m_list);
                tree->setContentsMargins(32, 8, 32, 2);
                m_listLayout->addWidget(tree);
            }
            for (const AgentToolCall &call : m_model.toolCalls(m.id))
                m_listLayout->addWidget(toolCard(call, m_list));
        }
        // Every role but "user" stands on the assistant's side; a reply's markdown is drawn.
        const std::optional<AIEmployee> selected = m_speaker.selected ? m_speaker.selected() : std::nullopt;
        auto *row = new ChatMessageRow(m, chatrows::speakerOf(m.role, selected), m_speaker.avatars,
                                       m_speaker.avatarBase, m_list);
        m_listLayout->addWidget(row);
    }
    if (m_model.isTyping()) {
        auto *typing = chatviews::label(QStringLiteral("• • •"), 11, QFont::Normal, m_list);
        typing->setObjectName(QStringLiteral("chatTypingRow"));
        typing->setContentsMargins(32, 6, 32, 6);
        m_listLayout->addWidget(typing);
    }
    m_listLayout->addStretch(1);
    QTimer::singleShot(0, this,
                       [this] { m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum()); });
    updateComposer();
}

ToolCallCard *ChatPage::toolCard(const AgentToolCall &call, QWidget *parent)
{
    return ToolCallCard::remembering(call, m_openToolCalls, QStringLiteral("ChatPageView"), parent);
}

QList<ChatMessageRow *> ChatPage::rows() const
{
    return m_list->findChildren<ChatMessageRow *>(Qt::FindDirectChildrenOnly);
}

void ChatPage::updateComposer()
{
    m_send->setEnabled(m_model.canSend(m_composer->toPlainText()));
    const int lines = m_composer->document()->blockCount();
    m_composer->setFixedHeight(employeechat::composerHeight(lines, m_composer->fontMetrics().lineSpacing())
                               + 2 * int(m_composer->document()->documentMargin()) + 4);
}

#include "moc_ChatPage.cpp"
