#pragma once
// The popover's content: a sign-in prompt for a signed-out user; otherwise the
// header (product and the dictation key's chip, or "Listening" during a take),
// the dictation key's inline editor while the chip is toggled on, the
// Accessibility banner, the last dictation, the quick settings and the footer.
// It follows the view model's published changes once built: the popover builds
// it when it first opens, so nothing of it is laid out before.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class ContentViewModel;
class FocusRing;
class FooterView;
class LastDictationRow;
class QuickSettingsView;
class Scheduler;
class ShortcutKeyButton;
class UserDefaults;
class VoiceHotkeyStore;

class MenuBarView : public QWidget {
    Q_OBJECT
public:
    // The settings back the quick settings; the scheduler times the last
    // dictation's confirmation.
    MenuBarView(ContentViewModel *viewModel, UserDefaults &defaults, Scheduler &scheduler,
                std::function<void()> onOpenDesktopWindow, QWidget *parent = nullptr);

    // Collaborators; set before the first rebuild().
    std::function<bool()> isSignedIn;
    std::function<void()> openAccessibilityHelp;
    QString versionString = QStringLiteral("1.0.0");
    std::function<void(QuickSettingsView *)> configureQuickSettings;
    // The voice shortcuts: the header's key chip and its editor; none: a plain
    // "hold dictation key" line.
    VoiceHotkeyStore *hotkeys = nullptr;

    void rebuild();
    bool showsSignedIn() const { return m_signedIn; }
    bool showsAccessibilityBanner() const { return m_banner; }
    bool showsListening() const { return m_listening; }
    LastDictationRow *lastDictationRow() const { return m_lastDictation; }
    QuickSettingsView *quickSettings() const { return m_quick; }
    FooterView *footer() const { return m_footer; }
    QWidget *signInButton() const { return m_signIn; }
    ShortcutKeyButton *dictationKeyChip() const { return m_keyChip; }
    QWidget *dictationKeyEditor() const { return m_keyEditor; }
    // The ring around the control that Tab reached.
    FocusRing *focusRing() const { return m_focusRing; }

    // The header chip's action: opens the dictation key's editor, or closes
    // it; the chat row's chip does the same for the chat key. One editor is
    // open at a time.
    void toggleDictationKeyEditing();
    void toggleChatKeyEditing();
    // The popover closed: no editor stays open for the next opening.
    void stopEditingKeys();
    std::optional<VoiceHotkeyTarget> editingKeys() const { return m_editingKeys; }

Q_SIGNALS:
    // The footer's quit button was clicked.
    void quitRequested();

private:
    void refreshValues();
    void finishRebuild();
    QString structureKey() const;

    QPointer<ContentViewModel> m_vm;
    UserDefaults &m_defaults;
    Scheduler &m_scheduler;
    std::function<void()> m_onOpenDesktopWindow;
    QWidget *m_content = nullptr;
    FocusRing *m_focusRing = nullptr;
    QString m_structure;
    bool m_signedIn = false;
    bool m_banner = false;
    bool m_listening = false;
    LastDictationRow *m_lastDictation = nullptr;
    QuickSettingsView *m_quick = nullptr;
    FooterView *m_footer = nullptr;
    QWidget *m_signIn = nullptr;
    ShortcutKeyButton *m_keyChip = nullptr;
    QWidget *m_keyEditor = nullptr;
    std::optional<VoiceHotkeyTarget> m_editingKeys;
};
