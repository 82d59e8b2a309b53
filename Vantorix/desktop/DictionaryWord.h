#pragma once
// One word of the user's dictionary as the desktop window holds it. The
// service's identifier is the entry's identity: two entries with the same id
// are equal whatever their other fields.

#include <QList>
#include <QString>
#include <optional>

struct DictionaryWord {
    QString id;
    QString word;
    QString definition;
    // The text the word expands to, when the entry is a text shortcut.
    std::optional<QString> shortcut;

    friend bool operator==(const DictionaryWord &a, const DictionaryWord &b) { return a.id == b.id; }
};

namespace dictionaryword {

// In place, stable: by word, case-insensitive in the user's locale.
void sortByWord(QList<DictionaryWord> &entries);

} // namespace dictionaryword
