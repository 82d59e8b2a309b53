#pragma once
// Dictation text rules shared with the dictation pipeline: the dictionary
// vocabulary taken from the user's shortcuts and the spoken-symbol words.

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

namespace DictationTextRules {

using Entry = QMap<QString, QString>;

// {"word": "slash"}, {"word": "dot"}, {"word": "dash"}, in this order.
const QList<Entry> &spokenSymbolWords();

// 1 to 5 words, at most 60 characters, a letter, no line break, not a URL.
bool isSpeakableShortcut(const QString &phrase);

// Labels text that looks like a secret (none for ordinary text). The clipboard
// package installs its classifier; without one nothing is labelled.
using SecretClassifier = std::function<std::optional<QString>(const QString &)>;
void installSecretClassifier(SecretClassifier classifier);

// One {"word": phrase} per speakable, unlabelled "shortcut" value that is not
// already a word (compared in lower case), each phrase once, in entry order.
QList<Entry> vocabulary(const QList<Entry> &entries);

} // namespace DictationTextRules
