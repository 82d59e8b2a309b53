#pragma once
// The decisions of the "Voice Shortcuts" settings section: which shortcut's
// editor is open (at most one), the translate switch and its language pair
// (read from the settings when the section is made, written through on every
// change), whether a target shows as off, and the reset to the fn keys.

#include "hotkeys/VoiceHotkeyTarget.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <optional>

class VoiceHotkeyStore;
class VoiceTakeModel;

class VoiceHotkeysSettingsModel : public QObject {
    Q_OBJECT
public:
    using Option = QPair<QString, QString>; // (code, display name)

    VoiceHotkeysSettingsModel(VoiceHotkeyStore &store, VoiceTakeModel &viewModel, QObject *parent = nullptr);

    VoiceHotkeyStore &store() const { return m_store; }
    VoiceTakeModel &viewModel() const { return m_viewModel; }

    std::optional<VoiceHotkeyTarget> editingKeys() const { return m_editingKeys; }
    bool translateEnabled() const { return m_translateEnabled; }
    QString translateFrom() const { return m_translateFrom; }
    QString translateTo() const { return m_translateTo; }

    void stopEditingKeys();
    void toggleEditing(VoiceHotkeyTarget target);
    void setTranslateShortcutEnabled(bool on);
    // key: "translateShortcutFrom" or "translateShortcutTo".
    void saveTranslateLanguage(const QString &code, const QString &key);
    void resetToFnKeys();

    bool isOff(VoiceHotkeyTarget target) const;
    bool showsResetButton() const;

    static QString title(VoiceHotkeyTarget target);
    static QString description(VoiceHotkeyTarget target);
    // ("auto", "Auto") and the 70 languages; the To picker has the 70 only.
    static QList<Option> fromOptions();
    static QList<Option> toOptions();

Q_SIGNALS:
    void changed();

private:
    VoiceHotkeyStore &m_store;
    VoiceTakeModel &m_viewModel;
    std::optional<VoiceHotkeyTarget> m_editingKeys;
    bool m_translateEnabled = false;
    QString m_translateFrom;
    QString m_translateTo;
};
