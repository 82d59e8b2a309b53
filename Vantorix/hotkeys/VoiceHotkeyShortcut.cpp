#include "hotkeys/VoiceHotkeyShortcut.h"

#include "hotkeys/HotkeySettings.h"

#include "platform/KeyNames.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QMetaType>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A stored whole number in 0 … 4294967295; anything else is unreadable.
std::optional<quint32> readUInt32(const UserDefaults &defaults, const QString &key)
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

std::optional<bool> readBool(const UserDefaults &defaults, const QString &key)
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

// The 78 named keys; the names do not follow the keyboard layout.
const std::pair<quint32, const char *> kKeyNames[] = {
    {0, "A"},        {1, "S"},       {2, "D"},          {3, "F"},      {4, "H"},       {5, "G"},      {6, "Z"},
    {7, "X"},        {8, "C"},       {9, "V"},          {11, "B"},     {12, "Q"},      {13, "W"},     {14, "E"},
    {15, "R"},       {16, "Y"},      {17, "T"},         {31, "O"},     {32, "U"},      {34, "I"},     {35, "P"},
    {37, "L"},       {38, "J"},      {40, "K"},         {45, "N"},     {46, "M"},      {18, "1"},     {19, "2"},
    {20, "3"},       {21, "4"},      {22, "6"},         {23, "5"},     {25, "9"},      {26, "7"},     {28, "8"},
    {29, "0"},       {10, "\u00a7"}, {24, "="},         {27, "-"},     {30, "]"},      {33, "["},     {39, "'"},
    {41, ";"},       {42, "\\"},     {43, ","},         {44, "/"},     {47, "."},      {50, "`"},     {36, "Enter"},
    {48, "Tab"},     {49, "Space"},  {51, "Backspace"}, {53, "Esc"},   {114, "Help"},  {115, "Home"}, {116, "PgUp"},
    {117, "Delete"}, {119, "End"},   {121, "PgDown"},   {123, "Left"}, {124, "Right"}, {125, "Down"}, {126, "Up"},
    {122, "F1"},     {120, "F2"},    {99, "F3"},        {118, "F4"},   {96, "F5"},     {97, "F6"},    {98, "F7"},
    {100, "F8"},     {101, "F9"},    {109, "F10"},      {103, "F11"},  {111, "F12"},   {105, "F13"},  {107, "F14"},
    {113, "F15"},
};

} // namespace

VoiceHotkeyShortcut::StorageKeys VoiceHotkeyShortcut::storageKeys(VoiceHotkeyTarget target)
{
    const QString prefix = voiceHotkeyTargetWord(target);
    return {prefix + QStringLiteral("HotkeyModifiers"), prefix + QStringLiteral("HotkeyKeyCode"),
            prefix + QStringLiteral("HotkeyIsModifierOnly")};
}

VoiceHotkeyShortcut VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget target)
{
    switch (target) {
    case VoiceHotkeyTarget::Dictation:
        return {kFunction, 0, true};
    case VoiceHotkeyTarget::Chat:
        return {kFunction | kShift, 0, true};
    case VoiceHotkeyTarget::Translate:
        return {kFunction | kOption, 0, true};
    }
    return {};
}

VoiceHotkeyShortcut VoiceHotkeyShortcut::load(VoiceHotkeyTarget target, UserDefaults &defaults)
{
    const StorageKeys keys = storageKeys(target);
    const VoiceHotkeyShortcut fallback = defaultShortcut(target);
    return {readUInt32(defaults, keys.modifiers).value_or(fallback.modifiers),
            readUInt32(defaults, keys.keyCode).value_or(fallback.keyCode),
            readBool(defaults, keys.isModifierOnly).value_or(fallback.isModifierOnly)};
}

void VoiceHotkeyShortcut::save(VoiceHotkeyTarget target, UserDefaults &defaults,
                               NotificationCenter &notifications) const
{
    const StorageKeys keys = storageKeys(target);
    defaults.setInteger(keys.modifiers, modifiers);
    defaults.setInteger(keys.keyCode, keyCode);
    defaults.setBool(keys.isModifierOnly, isModifierOnly);
    notifications.post(hotkeysettings::kVoiceHotkeysChanged);
}

quint32 VoiceHotkeyShortcut::carbonModifiers(quint64 flags)
{
    quint32 mask = carbonKeyModifiers(flags);
    if (flags & 0x800000)
        mask |= kFunction;
    return mask;
}

quint32 VoiceHotkeyShortcut::carbonKeyModifiers(quint64 flags)
{
    quint32 mask = 0;
    if (flags & 0x100000)
        mask |= kCommand;
    if (flags & 0x20000)
        mask |= kShift;
    if (flags & 0x80000)
        mask |= kOption;
    if (flags & 0x40000)
        mask |= kControl;
    return mask;
}

QStringList VoiceHotkeyShortcut::modifierSymbols(quint32 modifiers)
{
    QStringList names;
    if (modifiers & kFunction)
        names << keynames::functionStandIn();
    if (modifiers & kControl)
        names << keynames::control();
    if (modifiers & kOption)
        names << keynames::alt();
    if (modifiers & kShift)
        names << keynames::shift();
    if (modifiers & kCommand)
        names << keynames::super();
    return names;
}

std::optional<QString> VoiceHotkeyShortcut::keyName(quint32 keyCode)
{
    for (const auto &[code, name] : kKeyNames)
        if (code == keyCode)
            return QString::fromUtf8(name);
    return std::nullopt;
}

QString VoiceHotkeyShortcut::displayString() const
{
    QStringList keys = modifierSymbols(modifiers);
    if (isModifierOnly)
        return keys.isEmpty() ? QStringLiteral("Set Shortcut") : keys.join(QLatin1Char('+'));
    keys << keyName(keyCode).value_or(QStringLiteral("?"));
    return keys.join(QLatin1Char('+'));
}

QStringList VoiceHotkeyShortcut::keycapLabels() const
{
    QStringList labels = modifierSymbols(modifiers);
    if (!isModifierOnly)
        labels << keyName(keyCode).value_or(QStringLiteral("?"));
    return labels;
}
