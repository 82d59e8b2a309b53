#include "platform/KeyChord.h"

#include "platform/KeyNames.h"
#include "platform/KeyTable.h"

#include <utility>

namespace {

// The modifiers in their stored (and shown) order.
const std::pair<quint32, QString (*)()> kChordModifiers[] = {
    {keymods::function, keynames::functionStandIn},
    {keymods::control, keynames::control},
    {keymods::alt, keynames::alt},
    {keymods::shift, keynames::shift},
    {keymods::super, keynames::super},
};

quint32 modifierNamed(const QString &name)
{
    for (const auto &[bit, spelled] : kChordModifiers)
        if (name == spelled())
            return bit;
    return 0;
}

} // namespace

QStringList KeyChord::modifierNames(quint32 modifiers)
{
    QStringList names;
    for (const auto &[bit, spelled] : kChordModifiers)
        if (modifiers & bit)
            names << spelled();
    return names;
}

QString KeyChord::text() const
{
    QStringList parts = modifierNames(modifiers);
    if (keysym != 0) {
        const keytable::Row *row = keytable::forKeysym(keysym);
        parts << (row ? QString::fromLatin1(row->name) : QString());
    }
    return parts.join(QLatin1Char('+'));
}

std::optional<KeyChord> KeyChord::fromText(const QString &text)
{
    KeyChord chord;
    if (text.isEmpty())
        return chord;
    const QStringList parts = text.split(QLatin1Char('+'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (const quint32 bit = modifierNamed(parts.at(i))) {
            chord.modifiers |= bit;
            continue;
        }
        const keytable::Row *row = keytable::forName(parts.at(i));
        if (!row || i != parts.size() - 1)
            return std::nullopt;
        chord.keysym = row->keysym;
    }
    return chord;
}

std::optional<KeyChord> KeyChord::fromLegacy(quint32 modifiers, quint32 keyCode, bool modifierOnly)
{
    KeyChord chord{modifiers & keymods::all, 0};
    if (modifierOnly)
        return chord;
    const keytable::Row *row = keytable::forLegacyCode(keyCode);
    if (!row)
        return std::nullopt;
    chord.keysym = row->keysym;
    return chord;
}
