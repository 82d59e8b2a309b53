#pragma once
// The clickable key caps of one target: an optional prefix word, then "Off"
// or the store's current shortcut as key caps, on a rounded background that
// marks an open editor (accent wash) or the pointer over it.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QWidget>
#include <optional>

class QLabel;
class ShortcutKeycaps;
class VoiceHotkeyStore;

class ShortcutKeyButton : public QWidget {
    Q_OBJECT
public:
    ShortcutKeyButton(VoiceHotkeyTarget target, std::optional<QString> prefix, bool isOff, qreal size, bool isEditing,
                      VoiceHotkeyStore &store, QWidget *parent = nullptr);

    void setOff(bool off);
    void setEditing(bool editing);
    void setPrefix(const std::optional<QString> &prefix);
    bool isOff() const { return m_isOff; }
    bool isEditing() const { return m_isEditing; }
    bool isHovered() const { return m_hovered; }
    VoiceHotkeyTarget target() const { return m_target; }
    ShortcutKeycaps *keycaps() const { return m_caps; }

    // "Off", or the shown shortcut's display string.
    QString accessibilityValue() const;
    // The background: accent wash while editing, a faint fill while hovered.
    QColor backgroundColor() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void refresh();

    VoiceHotkeyTarget m_target;
    VoiceHotkeyStore &m_store;
    bool m_isOff;
    bool m_isEditing;
    bool m_hovered = false;
    QLabel *m_prefix;
    QLabel *m_off;
    ShortcutKeycaps *m_caps;
};
