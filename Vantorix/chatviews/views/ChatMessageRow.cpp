#include "chatviews/views/ChatMessageRow.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/ChatMessageRules.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/MarkdownContentView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kMessageAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);

// The user's avatar, or the assistant's mark where no employee speaks.
QLabel *markAvatar(bool users, QWidget *parent)
{
    auto *mark = new QLabel(users ? QStringLiteral("\u263A") : QStringLiteral("\u2726"), parent);
    mark->setTextFormat(Qt::PlainText);
    mark->setFixedSize(32, 32);
    mark->setAlignment(Qt::AlignCenter);
    mark->setStyleSheet(users ? QStringLiteral("QLabel { border-radius: 16px; background: rgba(128,128,128,90); }")
                              : QStringLiteral("QLabel { border-radius: 16px; color: white; background: %1; }")
                                    .arg(kMessageAccent.name()));
    mark->setAccessibleName(users ? QStringLiteral("You") : QStringLiteral("Assistant"));
    return mark;
}

} // namespace

ChatMessageRow::ChatMessageRow(const ChatMessage &message, const std::optional<AIEmployee> &employee,
                               AvatarImageCache *avatars, const QString &avatarBase, QWidget *parent)
    : QWidget(parent), m_message(message), m_users(chatrows::isUsersMessage(message.role))
{
    setObjectName(QStringLiteral("chatMessageRow"));
    // As high as its wrapped text needs (a maximum would hold it to one line's height).
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(32, 6, 32, 6);
    line->setSpacing(12);

    QWidget *avatar = nullptr;
    if (!m_users && employee && avatars)
        avatar = new EmployeeAvatarView(*employee, 32, false, *avatars, avatarBase, this);
    else
        avatar = markAvatar(m_users, this);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    if (const std::optional<chatrows::SenderHeader> header = chatrows::senderHeader(message.role, employee)) {
        auto *headerRow = new QHBoxLayout;
        headerRow->setContentsMargins(4, 0, 0, 0);
        headerRow->setSpacing(6);
        // The name and the role take what room the row has, cut with "…".
        m_senderName = chatviews::elidedLabel(header->name, 9, QFont::DemiBold, this);
        headerRow->addWidget(m_senderName);
        auto *role = chatviews::elidedLabel(header->role, 8.5, QFont::Normal, this);
        role->setForegroundRole(QPalette::PlaceholderText);
        headerRow->addWidget(role);
        headerRow->addStretch(1);
        column->addLayout(headerRow);
    }

    QWidget *content = nullptr;
    if (m_users) {
        auto *text = chatviews::label(message.content, 11, QFont::Normal, nullptr);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QPalette white = text->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        text->setPalette(white);
        content = text;
    } else {
        m_markdown = new MarkdownContentView(message.content, false);
        connect(m_markdown, &MarkdownContentView::linkActivated, this, &ChatMessageRow::linkActivated);
        content = m_markdown;
    }
    ChatBubble::Look look;
    if (m_users) {
        look.fill = kMessageAccent;
        look.fillEnd = QColor::fromRgbF(0.14f, 0.45f, 0.95f, 0.9f);
    } else {
        look.fill = palette().color(QPalette::Base);
        look.fill.setAlphaF(0.6f);
    }
    m_bubble = new ChatBubble(content, look, this);
    // The bubble hugs its side through a stretch: an alignment would keep a
    // wrapping text at one line's height and cut the rest of it.
    auto *side = new QHBoxLayout;
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(0);
    if (m_users)
        side->addStretch(1);
    side->addWidget(m_bubble);
    if (!m_users)
        side->addStretch(1);
    column->addLayout(side);

    // Copy and the time, while the pointer is over the row.
    m_hover = new QWidget(this);
    auto *hover = new QHBoxLayout(m_hover);
    hover->setContentsMargins(4, 0, 4, 0);
    hover->setSpacing(8);
    m_copy = new QToolButton(m_hover);
    m_copy->setText(QStringLiteral("Copy"));
    m_copy->setAutoRaise(true);
    m_copy->setToolTip(QStringLiteral("Copy"));
    m_copy->setAccessibleName(QStringLiteral("Copy message"));
    connect(m_copy, &QToolButton::clicked, this, [this] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_message.content);
    });
    m_time = chatviews::label(chatrows::timeText(message.timestamp, locale()), 7.5, QFont::Normal, m_hover);
    m_time->setForegroundRole(QPalette::PlaceholderText);
    if (m_users)
        hover->addStretch(1);
    hover->addWidget(m_copy);
    hover->addWidget(m_time);
    if (!m_users)
        hover->addStretch(1);
    // Its room is kept, so the rows below stay where they are.
    QSizePolicy keep = m_hover->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_hover->setSizePolicy(keep);
    m_hover->hide();
    column->addWidget(m_hover);

    if (m_users) {
        line->addSpacing(80);
        line->addStretch(1);
        line->addLayout(column);
        line->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        line->addWidget(avatar, 0, Qt::AlignTop);
        line->addLayout(column);
        line->addStretch(1);
        line->addSpacing(80);
    }
}

void ChatMessageRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hover->show();
}

void ChatMessageRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hover->hide();
}

#include "moc_ChatMessageRow.cpp"
