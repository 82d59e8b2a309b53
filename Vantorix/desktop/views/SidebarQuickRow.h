#pragma once
// The sidebar's quick row: the two push-to-talk shortcuts as key caps (a
// click opens Settings at Shortcuts) and a picture of the floating bar's
// design (a click opens Settings at General). A narrow row drops the keyboard
// glyph first, then the chat keys; the dictation keys always show.

#include "floatingbar/FloatingBarPlacement.h"
#include "hotkeys/VoiceHotkeyShortcut.h"

#include <QAbstractButton>
#include <functional>

class ShortcutKeycaps;
class QWidget;

class SidebarQuickRow : public QWidget {
    Q_OBJECT
public:
    SidebarQuickRow(std::function<void()> openShortcuts, std::function<void()> openDesign, QWidget *parent = nullptr);

    void setShortcuts(const VoiceHotkeyShortcut &dictation, const VoiceHotkeyShortcut &chat);
    void setPlacement(FloatingBarPlacement placement);

    QAbstractButton *shortcutsButton() const { return m_shortcuts; }
    QAbstractButton *designButton() const { return m_design; }
    // Which of the three arrangements shows: 3 with the keyboard glyph, 2 both
    // key groups, 1 the dictation keys alone.
    int arrangement() const { return m_arrangement; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QAbstractButton *m_shortcuts = nullptr;
    QAbstractButton *m_design = nullptr;
    QWidget *m_keyboard = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_chatGroup = nullptr;
    QWidget *m_dictationGroup = nullptr;
    ShortcutKeycaps *m_dictationCaps = nullptr;
    ShortcutKeycaps *m_chatCaps = nullptr;
    int m_arrangement = 3;
};
