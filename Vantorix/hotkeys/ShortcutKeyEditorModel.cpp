#include "hotkeys/ShortcutKeyEditorModel.h"

#include "hotkeys/VoiceHotkeyShortcut.h"
#include "hotkeys/VoiceHotkeyStore.h"

#include "platform/KeyTable.h"

ShortcutKeyEditorModel::ShortcutKeyEditorModel(VoiceHotkeyTarget target, VoiceHotkeyStore &store, QObject *parent)
    : QObject(parent), m_target(target), m_store(store)
{}

void ShortcutKeyEditorModel::handleEditorKey(quint32 keysym, quint64 eventFlags)
{
    if (keysym == keytable::kEscape) {
        Q_EMIT done();
        return;
    }
    const quint32 modifiers = VoiceHotkeyShortcut::keyModifiersOf(eventFlags);
    if (modifiers == 0)
        return;
    VoiceHotkeyShortcut{modifiers, keysym, false}.save(m_target, m_store.defaults());
    Q_EMIT done();
}

void ShortcutKeyEditorModel::resetToDefault()
{
    VoiceHotkeyShortcut::defaultShortcut(m_target).save(m_target, m_store.defaults());
    Q_EMIT done();
}

bool ShortcutKeyEditorModel::showsReset() const
{
    return m_store.shortcut(m_target) != VoiceHotkeyShortcut::defaultShortcut(m_target);
}

QString ShortcutKeyEditorModel::resetTitle() const
{
    return QStringLiteral("Use ") + VoiceHotkeyShortcut::defaultShortcut(m_target).displayString();
}

QString ShortcutKeyEditorModel::switchTitle() const
{
    return m_target == VoiceHotkeyTarget::Translate ? QStringLiteral("Translate keys") : QStringLiteral("Chat keys");
}

#include "moc_ShortcutKeyEditorModel.cpp"
