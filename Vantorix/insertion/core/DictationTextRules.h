#pragma once
// Dictation text rules shared with the dictation pipeline: the dictionary
// vocabulary taken from the user's shortcuts and the spoken-symbol words.

#include <QList>
#include <QMap>
#include <QString>

namespace DictationTextRules {

using Entry = QMap<QString, QString>;

// {"word": "slash"}, {"word": "dot"}, {"word": "dash"}, in this order.
const QList<Entry> &spokenSymbolWords();

// 1 to 5 words, at most 60 characters, a letter, no line break, not a URL.
bool isSpeakableShortcut(const QString &phrase);

// One {"word": phrase} per speakable "shortcut" value that the clipboard's
// secrets classifier leaves unlabelled and that is not already a word (compared
// in lower case), each phrase once, in entry order.
QList<Entry> vocabulary(const QList<Entry> &entries);

} // namespace DictationTextRules
