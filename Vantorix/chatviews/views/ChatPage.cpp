#include "chatviews/views/ChatPage.h"

#include "foundation/OutsideText.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/ChatPageModel.h"
#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/AgentTreePanel.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/ChatEmblem.h"
#include "chatviews/views/ChatMessageRow.h"
#include "chatviews/views/ChatPillButton.h"
#include "chatviews/views/ChatSendButton.h"
#include "chatviews/ChatMessageRules.h"
#include "chatviews/views/ToolCallCard.h"

#include "foundation/FileLog.h"
#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

const QColor kPageAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
const QColor kPagePaleBlue = QColor::fromRgbF(0.70f, 0.85f, 1.0f);

QColor pageOpacity(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// The system's control background at the page's 60 %.
QColor controlFill(const QWidget *w)
{
    return pageOpacity(w->palette().color(QPalette::Base), 0.6);
}

QFrame *pageDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, desktoppalette::primary(pal, 0.08));
    line->setPalette(pal);
    return line;
}

constexpr int kPageScrollMs = 300;
constexpr int kPageFocusMs = 200;
constexpr int kComposerSlack = 2;

QColor pageBlend(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](float a, float b) { return a + float(t) * (b - a); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// The composer's field box: a rounded rectangle on the control background
// whose outline goes from a thin pale blue (0) to the wider accent of the
// focused field (1).
class ChatComposerBox : public QWidget {
public:
    explicit ChatComposerBox(QWidget *parent) : QWidget(parent) {}
    double focus() const { return m_focus; }
    void setFocusAmount(double focus)
    {
        m_focus = focus;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double width = 0.5 + m_focus * (1.5 - 0.5);
        const QColor rest = pageOpacity(kPagePaleBlue, 0.15);
        const QColor focused = pageOpacity(kPageAccent, 0.4);
        const double inset = width / 2;
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 16, 16);
        p.fillPath(box, controlFill(this));
        p.setPen(QPen(pageBlend(rest, focused, m_focus), width));
        p.setBrush(Qt::NoBrush);
        p.drawPath(box);
    }

private:
    double m_focus = 0;
};

QLabel *secondaryLabel(const QString &text, double points, QWidget *parent)
{
    QLabel *l = chatviews::label(text, points, QFont::Normal, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
    l->setPalette(pal);
    return l;
}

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
    titles->addWidget(secondaryLabel(QStringLiteral("AI-powered conversation"), 10.5, this));
    header->addLayout(titles);
    header->addStretch(1);
    m_models = new ChatPillButton(this);
    m_models->setObjectName(QStringLiteral("chatModelPicker"));
    m_models->setToolTip(QStringLiteral("Model"));
    m_modelMenu = new QMenu(m_models);
    m_models->setMenu(m_modelMenu);
    connect(m_modelMenu, &QMenu::triggered, this,
            [this](QAction *action) { m_model.models().setSelected(action->data().toString()); });
    header->addWidget(m_models);
    m_agent = new ChatPillButton(this);
    m_agent->setObjectName(QStringLiteral("agentSwitch"));
    m_agent->setAccessibleName(QStringLiteral("Agent"));
    m_agent->setCheckable(true);
    connect(m_agent, &QPushButton::clicked, this, [this](bool on) { m_model.setAgentModeEnabled(on); });
    header->addWidget(m_agent);
    m_new = new QToolButton(this);
    m_new->setObjectName(QStringLiteral("newConversation"));
    m_new->setAutoRaise(true);
    m_new->setToolTip(QStringLiteral("New conversation"));
    m_new->setAccessibleName(QStringLiteral("New conversation"));
    m_new->setIcon(desktopsymbol::icon(QStringLiteral("plus.circle"), kPageAccent, 20, devicePixelRatioF()));
    m_new->setIconSize(QSize(20, 20));
    connect(m_new, &QToolButton::clicked, this, [this] { m_model.startNewConversation(); });
    header->addWidget(m_new);
    outer->addLayout(header);
    outer->addWidget(pageDivider(this));

    // The empty state: the emblem, the invitation and four chips in two rows.
    m_empty = new QWidget(this);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setSpacing(24);
    empty->addStretch(1);
    m_emblem = new ChatEmblem(m_empty);
    m_emblem->setObjectName(QStringLiteral("chatEmblem"));
    empty->addWidget(m_emblem, 0, Qt::AlignHCenter);
    auto *invitation = new QVBoxLayout;
    invitation->setSpacing(8);
    auto *title = chatviews::label(QStringLiteral("Start a conversation"), 16.5, QFont::Bold, m_empty);
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = secondaryLabel(QStringLiteral("Ask anything -- Vantorix is powered by AI"), 11.25, m_empty);
    subtitle->setAlignment(Qt::AlignCenter);
    invitation->addWidget(title);
    invitation->addWidget(subtitle);
    empty->addLayout(invitation);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(60, 0, 60, 0);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    int cell = 0;
    for (const chatpage::Suggestion &s : chatpage::suggestions()) {
        auto *chip = new ChatPillButton(m_empty);
        chip->setObjectName(QStringLiteral("suggestionChip"));
        chip->setToolTip(outsidetext::toolTip(s.prompt));
        chip->setAccessibleName(outsidetext::accessibleText(s.title));
        ChatPillButton::Look look;
        look.leading = s.symbol;
        look.leadingSize = 14;
        look.leadingFrame = 20;
        look.leadingColour = kPageAccent;
        look.text = s.title;
        look.textSize = 13;
        look.weight = QFont::Medium;
        look.textColour = palette().color(QPalette::WindowText);
        look.trailing = QStringLiteral("arrow.up.right");
        look.trailingSize = 10;
        look.trailingColour = desktoppalette::secondary(palette());
        look.trailingAtEnd = true;
        look.spacing = 10;
        look.padX = look.padY = 14;
        look.radius = 12;
        look.fill = controlFill(this);
        look.outline = pageOpacity(kPagePaleBlue, 0.15);
        look.outlineWidth = 0.5;
        chip->setLook(look);
        chip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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

    outer->addWidget(pageDivider(this));
    // The send button's shadow lies inside its own rect, so the row gives
    // back that room: the round stays 32 from the edge, 12 from the field
    // box, its bottom on the box's.
    const QMargins room = ChatSendButton::kShadowRoom;
    auto *composerRow = new QHBoxLayout;
    composerRow->setContentsMargins(32, 16, 32 - room.right(), 16 - room.bottom());
    composerRow->setSpacing(12 - room.left());
    auto *box = new ChatComposerBox(this);
    m_fieldBox = box;
    m_fieldBox->setObjectName(QStringLiteral("chatFieldBox"));
    m_composer = new QPlainTextEdit(m_fieldBox);
    m_composer->setObjectName(QStringLiteral("chatComposer"));
    m_composer->setPlaceholderText(QStringLiteral("Message Vantorix..."));
    m_composer->setTabChangesFocus(true);
    m_composer->installEventFilter(this);
    m_composer->setFrameShape(QFrame::NoFrame);
    m_composer->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
    QFont field = m_composer->font();
    field.setPointSizeF(15 * 0.75);
    m_composer->setFont(field);
    // 16 and 12 around the text, of which the document's own margin is part.
    const int margin = int(m_composer->document()->documentMargin());
    auto *boxLayout = new QHBoxLayout(m_fieldBox);
    boxLayout->setContentsMargins(16 - margin, 12 - margin, 16 - margin, 12 - margin);
    boxLayout->addWidget(m_composer, 1, Qt::AlignBottom);
    m_focusMotion = new QVariantAnimation(this);
    m_focusMotion->setDuration(kPageFocusMs);
    m_focusMotion->setEasingCurve(chatpagemotion::easeInOut());
    connect(m_focusMotion, &QVariantAnimation::valueChanged, this,
            [box](const QVariant &value) { box->setFocusAmount(value.toDouble()); });
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setContentsMargins(0, 0, 0, room.bottom());
    fieldColumn->addWidget(m_fieldBox, 0, Qt::AlignBottom);
    m_send = new ChatSendButton(this);
    m_send->setObjectName(QStringLiteral("chatSend"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    composerRow->addLayout(fieldColumn, 1);
    composerRow->addWidget(m_send, 0, Qt::AlignBottom);
    outer->addLayout(composerRow);
    m_scrollMotion = new QPropertyAnimation(m_scroll->verticalScrollBar(), "value", this);
    m_scrollMotion->setDuration(kPageScrollMs);
    m_scrollMotion->setEasingCurve(chatpagemotion::easeOut());
    connect(m_send, &QPushButton::clicked, this, &ChatPage::sendMessage);
    connect(m_composer, &QPlainTextEdit::textChanged, this, &ChatPage::updateComposer);
    connect(&m_model, &ChatPageModel::changed, this, &ChatPage::scheduleRefresh);
    refresh();
}

void ChatPage::paintEvent(QPaintEvent *)
{
    // The page's wash over the window's background: navy at the top-left
    // corner fading out, a trace of the accent at the bottom-right one.
    QPainter p(this);
    QLinearGradient wash(rect().topLeft(), rect().bottomRight());
    wash.setColorAt(0, pageOpacity(desktoppalette::navy(), 0.08));
    wash.setColorAt(0.5, Qt::transparent);
    wash.setColorAt(1, pageOpacity(kPageAccent, 0.03));
    p.fillRect(rect(), wash);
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
    if (watched == m_composer && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &ChatPage::followFocus);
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

double ChatPage::fieldFocus() const
{
    return static_cast<const ChatComposerBox *>(m_fieldBox)->focus();
}

void ChatPage::followFocus()
{
    const double target = m_composer->hasFocus() ? 1.0 : 0.0;
    const bool running = m_focusMotion->state() == QAbstractAnimation::Running;
    if (running ? m_focusMotion->endValue().toDouble() == target : fieldFocus() == target)
        return;
    m_focusMotion->stop();
    m_focusMotion->setStartValue(fieldFocus());
    m_focusMotion->setEndValue(target);
    m_focusMotion->start();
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
    updateHeader();

    const QList<ChatMessage> &messages = m_model.messages();
    m_empty->setVisible(messages.isEmpty());
    m_scroll->setVisible(!messages.isEmpty());
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QWidget *lastRow = nullptr;
    for (const ChatMessage &m : messages) {
        const bool assistant = m.role == QLatin1String("assistant");
        if (assistant) {
            if (const QList<AgentActivityNode> nodes = m_model.agentNodes(m.id); !nodes.isEmpty()) {
                auto *holder = new QWidget(m_list);
                auto *column = new QVBoxLayout(holder);
                column->setContentsMargins(32, 8, 32, 2);
                column->addWidget(new AgentTreePanel(nodes, holder));
                m_listLayout->addWidget(holder);
            }
            // The reply's tool cards, inside the page's column.
            if (const QList<AgentToolCall> calls = m_model.toolCalls(m.id); !calls.isEmpty()) {
                auto *cards = new QWidget(m_list);
                cards->setObjectName(QStringLiteral("chatToolCards"));
                auto *column = new QVBoxLayout(cards);
                column->setContentsMargins(32, 8, 32, 2);
                column->setSpacing(6);
                for (const AgentToolCall &call : calls)
                    column->addWidget(toolCard(call, cards));
                m_listLayout->addWidget(cards);
            }
        }
        // Every role but "user" stands on the assistant's side; a reply's markdown is drawn.
        const std::optional<AIEmployee> selected = m_speaker.selected ? m_speaker.selected() : std::nullopt;
        auto *row = new ChatMessageRow(m, chatrows::speakerOf(m.role, selected), m_speaker.avatars,
                                       m_speaker.avatarBase, m_list);
        m_listLayout->addWidget(row);
        lastRow = row;
    }
    QWidget *typingRow = nullptr;
    if (m_model.isTyping()) {
        auto *typing = chatviews::label(QStringLiteral("• • •"), 11, QFont::Normal, m_list);
        typing->setObjectName(QStringLiteral("chatTypingRow"));
        typing->setContentsMargins(32, 6, 32, 6);
        m_listLayout->addWidget(typing);
        typingRow = typing;
    }
    m_listLayout->addStretch(1);
    switch (chatpagemotion::scrollTargetOf(messages.size(), m_model.isTyping())) {
    case chatpagemotion::ScrollTarget::TypingRow:
        m_scrollRow = typingRow;
        break;
    case chatpagemotion::ScrollTarget::LastMessage:
        m_scrollRow = lastRow;
        break;
    case chatpagemotion::ScrollTarget::Nothing:
        m_scrollRow = nullptr;
        break;
    }
    // The list's first values when it appears are only noted; each change after them follows to the bottom.
    if (messages.isEmpty()) {
        m_scrollWatch.reset();
        m_scrollMotion->stop();
    } else {
        const chatpagemotion::ScrollWatch now = chatpagemotion::scrollWatchOf(messages, m_model.isTyping());
        const bool follow = m_scrollWatch && *m_scrollWatch != now;
        m_scrollWatch = now;
        if (follow)
            QTimer::singleShot(0, this, &ChatPage::scrollToBottom);
    }
    updateComposer();
}

void ChatPage::scrollToBottom()
{
    // The rows just made are laid out first, so the row's place is known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!m_scrollRow || !m_scroll->isVisible())
        return;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int bottom = m_scrollRow->mapTo(m_list, QPoint(0, m_scrollRow->height())).y();
    const int value = chatpagemotion::scrollValueFor(bottom, m_scroll->viewport()->height(), bar->minimum(),
                                                     bar->maximum());
    m_scrollMotion->stop();
    if (value == bar->value())
        return;
    m_scrollMotion->setStartValue(bar->value());
    m_scrollMotion->setEndValue(value);
    m_scrollMotion->start();
}

ToolCallCard *ChatPage::toolCard(const AgentToolCall &call, QWidget *parent)
{
    return ToolCallCard::remembering(call, m_openToolCalls, QStringLiteral("ChatPageView"), parent);
}

QList<ChatMessageRow *> ChatPage::rows() const
{
    return m_list->findChildren<ChatMessageRow *>(Qt::FindDirectChildrenOnly);
}

void ChatPage::updateHeader()
{
    const chatmodels::ModelList models = m_model.models().shownModels();
    const QString selected = m_model.models().selected();
    m_modelMenu->clear();
    QString label = selected;
    for (const auto &entry : models) {
        QAction *action = m_modelMenu->addAction(entry.second);
        action->setData(entry.first);
        action->setCheckable(true);
        action->setChecked(entry.first == selected);
        if (entry.first == selected && label == selected)
            label = entry.second;
    }
    ChatPillButton::Look picker;
    picker.leading = QStringLiteral("cpu");
    picker.leadingSize = 12;
    picker.text = label;
    picker.textSize = 13;
    picker.weight = QFont::Medium;
    picker.textColour = desktoppalette::secondary(palette());
    picker.trailing = QStringLiteral("chevron.down");
    picker.trailingSize = 10;
    picker.spacing = 6;
    picker.padX = 12;
    picker.padY = 6;
    picker.radius = 8;
    picker.fill = controlFill(this);
    m_models->setAccessibleName(QStringLiteral("Model: ") + label);
    m_models->setLook(picker);

    const bool on = m_model.agentModeEnabled();
    m_agent->setChecked(on);
    m_agent->setToolTip(on ? QStringLiteral("Agent mode on — can search local files & run commands")
                           : QStringLiteral("Agent mode off — plain chat"));
    ChatPillButton::Look agent;
    agent.leading = on ? QStringLiteral("bolt.fill") : QStringLiteral("bolt");
    agent.leadingSize = 12;
    agent.text = QStringLiteral("Agent");
    agent.textSize = 13;
    agent.weight = QFont::Medium;
    agent.textColour = on ? kPageAccent : desktoppalette::secondary(palette());
    agent.spacing = 5;
    agent.padX = 10;
    agent.padY = 6;
    agent.radius = 8;
    agent.fill = on ? pageOpacity(kPageAccent, 0.12) : controlFill(this);
    agent.outline = on ? pageOpacity(kPageAccent, 0.3) : pageOpacity(kPagePaleBlue, 0.1);
    agent.outlineWidth = 1;
    m_agent->setLook(agent);
}

void ChatPage::updateComposer()
{
    const QString text = m_composer->toPlainText();
    m_send->setEnabled(m_model.canSend(text));
    m_send->setComposerText(text);
    // The plain text layout wants a little more than the lines' spacing
    // before it stops offering to scroll.
    const int lines = m_composer->document()->blockCount();
    m_composer->setFixedHeight(employeechat::composerHeight(lines, m_composer->fontMetrics().lineSpacing())
                               + 2 * int(m_composer->document()->documentMargin()) + kComposerSlack);
}

#include "moc_ChatPage.cpp"
