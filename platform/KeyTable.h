#pragma once
// The one table of the keys a shortcut may use: each key's X keysym (the
// unshifted one, which the key grab looks up in the current layout), the
// keysym's X name (how the key is stored), the name keycaps and menus show,
// the Qt keys the application's own windows report for it (plain and with
// Shift on a US layout) and the key code of the older stored form, which is
// read once and rewritten (see KeyChord).

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace keytable {

struct Row {
    quint32 keysym;
    const char *name; // X keysym name: "v", "Escape", "bracketleft"
    const char *label; // "V", "Esc", "["
    int qtKey;
    int shiftedQtKey; // 0: none
    qint32 legacyCode; // -1: none
};

// X keysyms the program names itself.
inline constexpr quint32 kEscape = 0xff1b;

// The row of a keysym (either case of a letter), of a stored name, of a Qt
// key (a shifted one counts as its key), of a key code of the older form;
// null when the table has none.
const Row *forKeysym(quint32 keysym);
const Row *forName(QStringView name);
const Row *forQtKey(int qtKey);
const Row *forLegacyCode(quint32 code);

// "V", "Esc"; none for a keysym without a row.
QString label(quint32 keysym);

} // namespace keytable
