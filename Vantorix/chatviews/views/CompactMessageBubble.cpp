#include "chatviews/views/CompactMessageBubble.h"

#include "settings/views/ElidedLabel.h"

#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/MarkdownContentView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

CompactMessageBubble::CompactMessageBubble(const ChatMessage &message, QColor accent,
                                           const std::optional<AIEmployee> &employee, AvatarImageCache &avatars,
                                           const QString &avatarBase, QWidget *parent)
    : QWidget(parent), m_own(employeechat::isOwnMessage(message.role))
{
    setObjectName(QStringLiteral("compactMessageBubble"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    if (m_own) {
        row->addSpacing(kFreeSpace);
    } else if (employee) {
        m_avatar = new EmployeeAvatarView(*employee, kAvatarSize, false, avatars, avatarBase, this);
        // At the top, 2 points down; no spacer, so the row never grows taller than its text.
        auto *avatarColumn = new QVBoxLayout;
        avatarColumn->setContentsMargins(0, 2, 0, 0);
        avatarColumn->addWidget(m_avatar, 0, Qt::AlignTop);
        row->addLayout(avatarColumn);
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    if (!m_own && employee) {
        m_name = new ElidedLabel(employee->name, this);
        m_name->setContentsMargins(4, 0, 0, 0);
        QFont font = m_name->font();
        font.setPointSizeF(10);
        font.setWeight(QFont::DemiBold);
        m_name->setFont(font);
        m_name->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(m_name);
    }
    QWidget *content = nullptr;
    ChatBubble::Look look;
    look.radius = 14;
    look.padding = QMargins(12, 8, 12, 8);
    if (m_own) {
        auto *label = new QLabel(message.content);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont font = label->font();
        font.setPointSizeF(13);
        font.setWeight(QFont::Normal);
        label->setFont(font);
        QPalette white = label->palette();
        white.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(white);
        content = label;
        look.fill = accent;
        look.fillEnd = accent;
        look.fillEnd.setAlphaF(0.85f * accent.alphaF());
    } else {
        auto *markdown = new MarkdownContentView(message.content, false);
        connect(markdown, &MarkdownContentView::linkActivated, this, &CompactMessageBubble::linkActivated);
        content = markdown;
        look.fill = QColor(255, 255, 255, qRound(0.06 * 255));
    }
    m_bubble = new ChatBubble(content, look, this);
    // The bubble hugs its side; a stretch (not an alignment, which would keep
    // a wrapping text at one line's height) takes the rest of the width.
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    if (m_own)
        line->addStretch(1);
    line->addWidget(m_bubble);
    if (!m_own)
        line->addStretch(1);
    column->addLayout(line);
    row->addLayout(column, 1);
    if (!m_own)
        row->addSpacing(kFreeSpace);
}

#include "moc_CompactMessageBubble.cpp"
