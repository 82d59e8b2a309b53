#include "chatviews/views/FloatingChatBubble.h"

#include "chatviews/FloatingChatRules.h"
#include "chatviews/views/EmployeeAvatarView.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int kAvatar = 56;
} // namespace

FloatingChatBubble::FloatingChatBubble(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("floatingChatBubble"));
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    QFont bold = m_badge->font();
    bold.setPointSizeF(7.5);
    bold.setBold(true);
    m_badge->setFont(bold);
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { background: #e5383b; color: white; border-radius: 8px; padding: 0 5px; }"));
    m_badge->setMinimumSize(16, 16);
    m_badge->hide();
    // Clicks and the context menu belong to the drag area around the bubble.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FloatingChatBubble::setAvatars(AvatarImageCache *avatars, const QString &avatarBase)
{
    m_avatars = avatars;
    m_avatarBase = avatarBase;
    setEmployee(m_employee);
}

void FloatingChatBubble::setEmployee(const std::optional<AIEmployee> &employee)
{
    m_employee = employee;
    if (employee && m_avatars) {
        if (!m_avatar) {
            m_avatar = new EmployeeAvatarView(*employee, kAvatar, true, *m_avatars, m_avatarBase, this);
            m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *shadow = new QGraphicsDropShadowEffect(m_avatar);
            shadow->setBlurRadius(8);
            shadow->setOffset(0, 2);
            m_avatar->setGraphicsEffect(shadow);
            m_avatar->show();
        }
        m_avatar->setEmployee(*employee);
        if (auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(m_avatar->graphicsEffect())) {
            QColor glow = avatarview::accentOf(employee->accentHex);
            glow.setAlphaF(0.25f);
            shadow->setColor(glow);
        }
    } else if (m_avatar) {
        m_avatar->hide();
    }
    if (m_avatar && employee && m_avatars)
        m_avatar->show();
    const std::optional<QString> badge = employee ? floatingchat::badgeText(employee->unreadCount) : std::nullopt;
    m_badge->setText(badge.value_or(QString()));
    m_badge->setVisible(badge.has_value());
    m_badge->adjustSize();
    place();
    update();
}

void FloatingChatBubble::resizeEvent(QResizeEvent *)
{
    place();
}

void FloatingChatBubble::place()
{
    const QRect circle((width() - kAvatar) / 2, (height() - kAvatar) / 2, kAvatar, kAvatar);
    if (m_avatar) {
        const QSize hint = m_avatar->sizeHint();
        m_avatar->setGeometry(
            QRect(QPoint(0, 0), hint).translated(circle.center() - QRect(QPoint(0, 0), hint).center()));
    }
    // The badge's upper right corner 4 right of and 4 above the circle's.
    const QSize badge = m_badge->sizeHint().expandedTo(QSize(16, 16));
    m_badge->setGeometry(QRect(QPoint(circle.right() + 4 - badge.width() + 1, circle.top() - 4), badge));
    m_badge->raise();
}

void FloatingChatBubble::paintEvent(QPaintEvent *)
{
    // The employee's avatar draws itself; without one, a plain accent circle.
    if (m_employee && m_avatars)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(avatarview::accentOf(m_employee ? m_employee->accentHex : QString()));
    p.drawEllipse(QRectF((width() - kAvatar) / 2.0, (height() - kAvatar) / 2.0, kAvatar, kAvatar));
}

#include "moc_FloatingChatBubble.cpp"
