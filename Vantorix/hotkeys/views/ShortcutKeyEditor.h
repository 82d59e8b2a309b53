#pragma once
// The inline panel that records a new key shortcut for one target ("Press the
// new keys"). While it is shown it takes every key pressed in the
// application's windows (an application-wide event filter) and makes its
// window the active one, so the keys reach it; it offers the way back to the
// target's default shortcut and, when given, the target's on/off switch.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class ShortcutKeyEditorModel;
class VoiceHotkeyStore;

class ShortcutKeyEditor : public QWidget {
    Q_OBJECT
public:
    // The target's on/off setting, read and written through.
    struct Binding {
        std::function<bool()> get;
        std::function<void(bool)> set;
    };

    ShortcutKeyEditor(VoiceHotkeyTarget target, std::optional<Binding> enabled, VoiceHotkeyStore &store,
                      QWidget *parent = nullptr);
    ~ShortcutKeyEditor() override;

    ShortcutKeyEditorModel &model() const { return *m_model; }
    bool hasKeyMonitor() const { return m_monitorInstalled; }
    QPushButton *resetButton() const { return m_reset; }
    QToolButton *closeButton() const { return m_close; }
    QCheckBox *enabledSwitch() const { return m_switch; }
    QLabel *switchLabel() const { return m_switchLabel; }

    void installKeyMonitor();
    void removeKeyMonitor();

Q_SIGNALS:
    void done();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();

    ShortcutKeyEditorModel *m_model;
    std::optional<Binding> m_enabled;
    QPushButton *m_reset;
    QToolButton *m_close;
    QCheckBox *m_switch = nullptr;
    QLabel *m_switchLabel = nullptr;
    bool m_monitorInstalled = false;
};
