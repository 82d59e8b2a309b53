#include "chatviews/views/FloatingChatWidget.h"

#include "foundation/FileLog.h"

#include "floatingbar/FloatingChatController.h"
#include "floatingbar/views/RestoreFocusFilter.h"
#include "floatingbar/views/WindowDragArea.h"

#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// The collapsed bubble: a round chat symbol.
class Bubble : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(4, 4, -4, -4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(36, 115, 242));
        p.drawEllipse(r);
        p.setBrush(Qt::white);
        const QRectF bubble(r.center().x() - 14, r.center().y() - 10, 28, 18);
        p.drawRoundedRect(bubble, 6, 6);
        p.drawPolygon(QPolygonF({bubble.bottomLeft() + QPointF(6, -1), bubble.bottomLeft() + QPointF(4, 7),
                                 bubble.bottomLeft() + QPointF(13, -1)}));
    }
};
} // namespace

FloatingChatWidget::FloatingChatWidget(Actions actions, NotificationCenter &notifications,
                                       FocusRestoration::Inputs &focusedInputs, Clock &clock, Scheduler &scheduler,
                                       QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    m_stack = new QStackedLayout(this);

    m_expanded = new QWidget(this);
    m_expanded->setObjectName(QStringLiteral("floatingChatExpanded"));
    m_expanded->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(m_expanded);
    auto *header = new QHBoxLayout;
    m_title = new QLabel(QStringLiteral("Chat"), m_expanded);
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    auto button = [this](const QString &text, std::function<void()> action) {
        auto *b = new QPushButton(text, m_expanded);
        connect(b, &QPushButton::clicked, this, [action] {
            if (action)
                action();
        });
        return b;
    };
    header->addWidget(button(QStringLiteral("Collapse"), [this] { setMode(FloatingChatMode::Collapsed, true); }));
    header->addWidget(button(QStringLiteral("Close"), [this] {
        if (m_actions.onClose)
            m_actions.onClose();
    }));
    column->addLayout(header);
    auto *actionsRow = new QHBoxLayout;
    actionsRow->addWidget(button(QStringLiteral("Open in main window"), [this] {
        if (m_actions.onPopIntoMain)
            m_actions.onPopIntoMain();
    }));
    actionsRow->addWidget(button(QStringLiteral("Voice call"), [this] {
        if (m_actions.onStartVoice)
            m_actions.onStartVoice();
    }));
    column->addLayout(actionsRow);
    column->addStretch(1);
    m_input = new QLineEdit(m_expanded);
    m_input->setObjectName(QStringLiteral("floatingChatInput"));
    m_input->setReadOnly(true);
    m_input->setEnabled(false);
    m_input->setPlaceholderText(QStringLiteral("Message…"));
    column->addWidget(m_input);
    new RestoreFocusFilter(m_input, QStringLiteral("floatingChat"), focusedInputs, clock, scheduler);
    m_stack->addWidget(m_expanded);

    m_bubble = new WindowDragArea(new Bubble, true, this);
    connect(m_bubble, &WindowDragArea::doubleClicked, this, [this] { setMode(FloatingChatMode::Expanded, true); });
    m_stack->addWidget(m_bubble);

    notifications.observe(FloatingChatController::kExpandDesktopChat, this,
                          [this] { setMode(FloatingChatMode::Expanded, true); });
}

void FloatingChatWidget::setMode(FloatingChatMode mode, bool byUser)
{
    const bool changed = mode != m_mode;
    m_mode = mode;
    m_stack->setCurrentWidget(mode == FloatingChatMode::Expanded ? m_expanded : static_cast<QWidget *>(m_bubble));
    if (byUser && changed && m_actions.onModeChange)
        m_actions.onModeChange(mode);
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
    // The conversation's own chip names the employee and its status, and
    // follows the selection: the header keeps only its buttons.
    m_title->hide();
    column->insertWidget(column->indexOf(m_input), conversation, 1);
    verboseLog(QStringLiteral("[FloatingChatWidget] Conversation shown"));
}

void FloatingChatWidget::setEmployee(const std::optional<QString> &employeeName)
{
    // A name for the user, never the employee's identifier.
    m_title->setText(employeeName && !employeeName->isEmpty() ? *employeeName : QStringLiteral("Vantorix"));
}

#include "moc_FloatingChatWidget.cpp"
