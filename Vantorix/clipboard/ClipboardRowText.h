#pragma once
// The texts of a history row: the quick-paste badge of its position, the
// age of an entry, and the info line (source and age).

#include "Holdwell/store/core/ClipboardItem.h"

#include <QDateTime>
#include <QString>

namespace clipboardrowtext {

struct Badge {
    bool quickPaste = false; // rows 1 to 10: the Ctrl key and a digit
    QString modifier; // the key's name on quick-paste rows, empty otherwise
    QString digit; // the last digit (the tenth row shows 0), or the plain number
};

Badge badge(int position);
// "now", "12 sec. ago", "3 min. ago", "2 hr. ago", "1 day ago", "4 days ago",
// "1 wk. ago", "5 mo. ago", "2 yr. ago".
QString relativeAge(const QDateTime &when, const QDateTime &now);
// The source application when the entry has one, then the age.
QString infoLine(const ClipboardItem &item, const QDateTime &now);
// The words a row draws beside its symbol: an image's "Image", a file's
// name (or "File") without the folder character of its display text, which
// the row draws itself as a line symbol; a text entry's display text.
QString label(const ClipboardItem &item);

} // namespace clipboardrowtext
