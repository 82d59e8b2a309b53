#include "chatviews/views/EmployeeRowButton.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/ComponentGlyphView.h"
#include "settings/views/ElidedLabel.h"
#include "settings/views/FocusRingPaint.h"

#include "chatviews/ChatHubRules.h"
#include "chatviews/views/EmployeeAvatarView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kRowAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);

QColor rowAccentOf(const QString &hex)
{
    const QColor colour = QColor::fromString(hex);
    return colour.isValid() ? colour : kRowAccent;
}

QColor rowStatusColour(EmployeeStatus status, const QPalette &palette)
{
    switch (status) {
    case EmployeeStatus::Idle:
        return palette.color(QPalette::PlaceholderText);
    case EmployeeStatus::NeedsHuman:
        return QColor(Qt::darkYellow);
    case EmployeeStatus::Error:
        return QColor(Qt::red);
    default:
        return kRowAccent;
    }
}

} // namespace

EmployeeRowButton::EmployeeRowButton(const AIEmployee &employee, bool selected, AvatarImageCache &avatars,
                                     const QString &avatarBase, QWidget *parent)
    : QWidget(parent), m_employee(employee), m_selected(selected)
{
    setObjectName(QStringLiteral("employeeRow"));
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; Return or Space opens it as a click does.
    setFocusPolicy(Qt::TabFocus);
    setProperty("paintsFocusRing", true);
    // The row takes the width of its list, whatever the name and role: they
    // are cut with "…" instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(10);
    m_avatar = new EmployeeAvatarView(employee, 32, true, avatars, avatarBase, this);
    row->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_name = new ElidedLabel(QString(), this);
    m_name->setObjectName(QStringLiteral("employeeName"));
    QFont bold = m_name->font();
    bold.setWeight(QFont::DemiBold);
    m_name->setFont(bold);
    m_status = new ElidedLabel(QString(), this);
    m_status->setObjectName(QStringLiteral("employeeStatus"));
    // The pin after a pinned employee's name is drawn, as the program's other
    // symbols are: this desktop's fonts may have no such character.
    auto *nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    nameLine->addWidget(m_name, 0);
    m_pin = new ComponentGlyphView(QStringLiteral("pin.fill"), 11, QStringLiteral("Pinned"), this);
    nameLine->addWidget(m_pin);
    nameLine->addStretch(1);
    texts->addLayout(nameLine);
    texts->addWidget(m_status);
    row->addLayout(texts, 1);
    m_badge = new QLabel(this);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMinimumSize(18, 18);
    row->addWidget(m_badge);
    m_popOut = new QToolButton(this);
    m_popOut->setText(QStringLiteral("↗"));
    m_popOut->setToolTip(QStringLiteral("Open desktop sidebar"));
    m_popOut->setAccessibleName(QStringLiteral("Open desktop sidebar"));
    m_popOut->setAutoRaise(true);
    m_popOut->setFixedSize(24, 24);
    connect(m_popOut, &QToolButton::clicked, this, &EmployeeRowButton::poppedOut);
    row->addWidget(m_popOut);
    refresh();
}

void EmployeeRowButton::setEmployee(const AIEmployee &employee, bool selected)
{
    m_employee = employee;
    m_selected = selected;
    refresh();
}

void EmployeeRowButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    refresh();
}

void EmployeeRowButton::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void EmployeeRowButton::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(false);
}

void EmployeeRowButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void EmployeeRowButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        event->accept();
        Q_EMIT tapped();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void EmployeeRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(m_selected ? 0.08f : m_hovered ? 0.05f : 0.0f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 10, 10);
    if (m_selected) {
        p.setBrush(rowAccentOf(m_employee.accentHex));
        p.drawRoundedRect(QRectF(0, height() / 2.0 - 11, 3, 22), 2, 2);
    }
    if (focusring::shows(this))
        focusring::paint(p, this, QRectF(rect()), 10);
}

void EmployeeRowButton::refresh()
{
    setToolTip(outsidetext::toolTip(QStringLiteral("Open chat with ") + m_employee.name));
    m_avatar->setEmployee(m_employee);
    m_name->setText(m_employee.name);
    m_pin->setVisible(m_employee.isPinned);
    const QString activity = employeerow::showsActivity(m_employee.status) ? QStringLiteral("◌ ") : QString();
    m_status->setText(activity + employeerow::statusText(m_employee));
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, rowStatusColour(m_employee.status, palette()));
    m_status->setPalette(p);
    const std::optional<QString> badge = employeerow::badgeText(m_employee.unreadCount);
    m_popOut->setVisible(m_hovered);
    m_badge->setVisible(!m_hovered && badge.has_value());
    m_badge->setText(badge.value_or(QString()));
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 9px; padding: 0 6px; "
                                          "font-weight: bold; }")
                               .arg(rowAccentOf(m_employee.accentHex).name()));
    update();
}

#include "moc_EmployeeRowButton.cpp"
