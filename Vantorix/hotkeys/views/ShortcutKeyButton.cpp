#include "hotkeys/views/ShortcutKeyButton.h"

#include "foundation/OutsideText.h"

#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/ShortcutKeycaps.h"
#include "home/core/AccentColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
QLabel *secondaryLabel(qreal size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(qMax(1, int(std::lround(size))));
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
} // namespace

ShortcutKeyButton::ShortcutKeyButton(VoiceHotkeyTarget target, std::optional<QString> prefix, bool isOff, qreal size,
                                     bool isEditing, VoiceHotkeyStore &store, QWidget *parent)
    : QWidget(parent), m_target(target), m_store(store), m_isOff(isOff), m_isEditing(isEditing),
      m_prefix(secondaryLabel(size, this)), m_off(secondaryLabel(size, this)),
      m_caps(new ShortcutKeycaps(store.shortcut(target), size, this))
{
    m_off->setText(QStringLiteral("Off"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 3, 5, 3);
    layout->setSpacing(5);
    layout->addWidget(m_prefix, 0, Qt::AlignVCenter);
    layout->addWidget(m_off, 0, Qt::AlignVCenter);
    layout->addWidget(m_caps, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(outsidetext::toolTip(QStringLiteral("Change the %1 keys").arg(voiceHotkeyTargetWord(target))));
    setAccessibleName(target == VoiceHotkeyTarget::Dictation  ? QStringLiteral("Dictation keys")
                          : target == VoiceHotkeyTarget::Chat ? QStringLiteral("Chat keys")
                                                              : QStringLiteral("Translate keys"));
    setAccessibleDescription(QStringLiteral("Sets other keys"));
    setPrefix(prefix);

    const auto update = [this] { refresh(); };
    connect(&store, &VoiceHotkeyStore::dictationChanged, this, update);
    connect(&store, &VoiceHotkeyStore::chatChanged, this, update);
    connect(&store, &VoiceHotkeyStore::translateChanged, this, update);
    refresh();
}

void ShortcutKeyButton::setOff(bool off)
{
    m_isOff = off;
    refresh();
}

void ShortcutKeyButton::setEditing(bool editing)
{
    m_isEditing = editing;
    update();
}

void ShortcutKeyButton::setPrefix(const std::optional<QString> &prefix)
{
    m_prefix->setText(prefix.value_or(QString()));
    m_prefix->setVisible(prefix.has_value());
    adjustSize();
}

void ShortcutKeyButton::refresh()
{
    m_caps->setShortcut(m_store.shortcut(m_target));
    m_off->setVisible(m_isOff);
    m_caps->setVisible(!m_isOff);
    adjustSize();
    update();
}

QString ShortcutKeyButton::accessibilityValue() const
{
    return m_isOff ? QStringLiteral("Off") : m_store.shortcut(m_target).displayString();
}

QColor ShortcutKeyButton::backgroundColor() const
{
    if (m_isEditing)
        return accentBlueWash();
    QColor primary = palette().color(QPalette::WindowText);
    primary.setAlphaF(m_hovered ? 0.06f : 0.0f);
    return primary;
}

void ShortcutKeyButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 7, 7);
    p.fillPath(path, backgroundColor());
}

// The press is the button's own: passed on, it would reach a window's drag
// handle and start moving the window.
void ShortcutKeyButton::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ShortcutKeyButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void ShortcutKeyButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ShortcutKeyButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

#include "moc_ShortcutKeyButton.cpp"
