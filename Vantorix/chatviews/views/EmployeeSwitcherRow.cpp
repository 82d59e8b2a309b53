#include "chatviews/views/EmployeeSwitcherRow.h"

#include "chatviews/views/ChatLabel.h"

#include "chatviews/views/EmployeeAvatarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

EmployeeSwitcherRow::EmployeeSwitcherRow(const AIEmployee &employee, bool selected, AvatarImageCache &avatars,
                                         const QString &avatarBase, QWidget *parent)
    : QWidget(parent), m_employee(employee), m_selected(selected)
{
    setObjectName(QStringLiteral("employeeSwitcherRow"));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(10);
    row->addWidget(new EmployeeAvatarView(employee, 28, true, avatars, avatarBase, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(chatviews::label(employee.name, 13, QFont::DemiBold, this));
    QLabel *role = chatviews::label(employee.role, 11, QFont::Normal, this);
    role->setForegroundRole(QPalette::PlaceholderText);
    titles->addWidget(role);
    row->addLayout(titles);
    row->addStretch(1);
    row->addSpacing(4);
    m_check = chatviews::label(QStringLiteral("✓"), 11, QFont::Bold, this);
    m_check->setObjectName(QStringLiteral("switcherCheckMark"));
    QPalette accent = m_check->palette();
    accent.setColor(QPalette::WindowText, avatarview::accentOf(employee.accentHex));
    m_check->setPalette(accent);
    m_check->setVisible(selected);
    row->addWidget(m_check);
}

bool EmployeeSwitcherRow::showsCheckMark() const
{
    return !m_check->isHidden();
}

void EmployeeSwitcherRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void EmployeeSwitcherRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void EmployeeSwitcherRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void EmployeeSwitcherRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, qRound(0.1 * 255)));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

#include "moc_EmployeeSwitcherRow.cpp"
