#include "hotkeys/VoiceHotkeyShortcut.h"

#include "hotkeys/HotkeySettings.h"

#include "foundation/FileLog.h"
#include "platform/KeyTable.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/HotkeyGrabber.h"

#include <QMetaType>
#include <cmath>
#include <limits>

namespace {

// A stored whole number in 0 … 4294967295; anything else is unreadable.
std::optional<quint32> readStoredUInt32(const UserDefaults &defaults, const QString &key)
{
    const QVariant v = defaults.object(key);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (d < 0 || d > double(std::numeric_limits<quint32>::max()) || std::floor(d) != d)
            return std::nullopt;
        return quint32(v.toULongLong());
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> readStoredBool(const UserDefaults &defaults, const QString &key)
{
    const QVariant v = defaults.object(key);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble() != 0;
    default:
        return std::nullopt;
    }
}

const hotkeysettings::LegacyShortcutKeys &legacyKeys(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Chat:
        return hotkeysettings::legacyChatHotkey;
    case VoiceHotkeyTarget::Translate:
        return hotkeysettings::legacyTranslateHotkey;
    case VoiceHotkeyTarget::Dictation:
        break;
    }
    return hotkeysettings::legacyDictationHotkey;
}

bool hasLegacyForm(VoiceHotkeyTarget target, const UserDefaults &defaults)
{
    const auto &keys = legacyKeys(target);
    return settings::contains(defaults, keys.modifiers) || settings::contains(defaults, keys.keyCode)
        || settings::contains(defaults, keys.isModifierOnly);
}

// The older form read field by field, each unreadable field its default;
// none when its key code names no key of the table.
std::optional<VoiceHotkeyShortcut> readLegacyForm(VoiceHotkeyTarget target, const UserDefaults &defaults)
{
    const auto &keys = legacyKeys(target);
    const quint32 modifiers =
        readStoredUInt32(defaults, keys.modifiers.name).value_or(quint32(keys.modifiers.fallback));
    const quint32 keyCode = readStoredUInt32(defaults, keys.keyCode.name).value_or(quint32(keys.keyCode.fallback));
    const bool modifierOnly = readStoredBool(defaults, keys.isModifierOnly.name).value_or(keys.isModifierOnly.fallback);
    const auto chord = KeyChord::fromLegacy(modifiers, keyCode, modifierOnly);
    if (!chord)
        return std::nullopt;
    return VoiceHotkeyShortcut{chord->modifiers, chord->keysym, modifierOnly};
}

} // namespace

const settings::Key<QString> &VoiceHotkeyShortcut::storageKey(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Chat:
        return hotkeysettings::chatHotkey;
    case VoiceHotkeyTarget::Translate:
        return hotkeysettings::translateHotkey;
    case VoiceHotkeyTarget::Dictation:
        break;
    }
    return hotkeysettings::dictationHotkey;
}

VoiceHotkeyShortcut VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget target)
{
    return fromChord(KeyChord::fromText(storageKey(target).fallback).value_or(KeyChord{}));
}

VoiceHotkeyShortcut VoiceHotkeyShortcut::load(VoiceHotkeyTarget target, const UserDefaults &defaults)
{
    const settings::Key<QString> &key = storageKey(target);
    if (!settings::contains(defaults, key) && hasLegacyForm(target, defaults))
        return readLegacyForm(target, defaults).value_or(defaultShortcut(target));
    if (const auto chord = KeyChord::fromText(settings::read(defaults, key)))
        return fromChord(*chord);
    return defaultShortcut(target);
}

bool VoiceHotkeyShortcut::upgradeStoredForm(UserDefaults &defaults)
{
    bool rewritten = false;
    for (VoiceHotkeyTarget target : kAllVoiceHotkeyTargets) {
        if (!hasLegacyForm(target, defaults))
            continue;
        const auto &keys = legacyKeys(target);
        const auto shortcut = readLegacyForm(target, defaults);
        if (!shortcut) {
            verboseLog(QStringLiteral("[VoiceHotkeyShortcut] The stored %1 shortcut names no key of this keyboard; "
                                      "kept as stored")
                           .arg(voiceHotkeyTargetWord(target)));
            continue;
        }
        UserDefaults::Batch batch(defaults);
        // A shortcut already in the new form was set later and stays.
        if (!settings::contains(defaults, storageKey(target)))
            shortcut->save(target, defaults);
        settings::remove(defaults, keys.modifiers);
        settings::remove(defaults, keys.keyCode);
        settings::remove(defaults, keys.isModifierOnly);
        verboseLog(QStringLiteral("[VoiceHotkeyShortcut] Stored %1 shortcut rewritten as \"%2\"")
                       .arg(voiceHotkeyTargetWord(target), load(target, defaults).chord().text()));
        rewritten = true;
    }
    return rewritten;
}

void VoiceHotkeyShortcut::save(VoiceHotkeyTarget target, UserDefaults &defaults) const
{
    settings::write(defaults, storageKey(target), chord().text());
}

quint32 VoiceHotkeyShortcut::modifiersOf(quint64 flags)
{
    quint32 mask = keyModifiersOf(flags);
    if (flags & keyflags::function)
        mask |= keymods::function;
    return mask;
}

quint32 VoiceHotkeyShortcut::keyModifiersOf(quint64 flags)
{
    quint32 mask = 0;
    if (flags & keyflags::command)
        mask |= keymods::super;
    if (flags & keyflags::shift)
        mask |= keymods::shift;
    if (flags & keyflags::option)
        mask |= keymods::alt;
    if (flags & keyflags::control)
        mask |= keymods::control;
    return mask;
}

QStringList VoiceHotkeyShortcut::modifierSymbols(quint32 modifiers)
{
    return KeyChord::modifierNames(modifiers);
}

std::optional<QString> VoiceHotkeyShortcut::keyName(quint32 keysym)
{
    const QString label = keytable::label(keysym);
    if (label.isEmpty())
        return std::nullopt;
    return label;
}

QString VoiceHotkeyShortcut::displayString() const
{
    QStringList keys = modifierSymbols(modifiers);
    if (isModifierOnly)
        return keys.isEmpty() ? QStringLiteral("Set Shortcut") : keys.join(QLatin1Char('+'));
    keys << keyName(keysym).value_or(QStringLiteral("?"));
    return keys.join(QLatin1Char('+'));
}

QStringList VoiceHotkeyShortcut::keycapLabels() const
{
    QStringList labels = modifierSymbols(modifiers);
    if (!isModifierOnly)
        labels << keyName(keysym).value_or(QStringLiteral("?"));
    return labels;
}
