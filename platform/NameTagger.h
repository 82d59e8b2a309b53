#pragma once
// Tells whether a word of running text is a personal, place or organisation
// name, so a name dictated after the caret keeps its capital.
//
// Implementations: memory/MemoryNameTagger (the names a test gives) and
// linux/WordListNameTagger (the system's word list: a word it holds only with
// a capital is a name).

#include <QString>

class NameTagger {
public:
    virtual ~NameTagger() = default;
    // Whether the first word of `context` at or after `textStart` is a name;
    // false when there is no word there.
    virtual bool firstTokenIsName(const QString &context, qsizetype textStart) const = 0;

    // The first word at or after `start`: letters, digits and marks, with an
    // apostrophe inside it ("O'Neill"), without a possessive "'s".
    static QString firstToken(const QString &context, qsizetype start);
};
