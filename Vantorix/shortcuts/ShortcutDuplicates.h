#pragma once
// The user's shortcuts that listen for a phrase an earlier shortcut of the
// list already uses: the first one in the list wins. Turned-off shortcuts and
// those of an unknown match mode take no part. Phrases compare trimmed and
// lower-cased, whole.

#include "foundation/VoiceCommand.h"

#include <QHash>
#include <QLocale>
#include <QList>
#include <QString>
#include <optional>

class ShortcutDuplicates {
public:
    // A later shortcut's first repeated phrase, as it writes it.
    struct Duplicate {
        QString phrase;
        // The earlier shortcuts catch every utterance this one would.
        bool onlyFirstRuns = false;
        // The row's warning.
        QString note() const;
        bool operator==(const Duplicate &) const = default;
    };
    struct Repeated {
        QString phrase; // as the first shortcut writes it
        int count = 0;
        bool operator==(const Repeated &) const = default;
    };

    explicit ShortcutDuplicates(const QList<VoiceCommand> &commands);

    const QHash<QString, Duplicate> &byCommand() const { return m_byCommand; }
    const QList<Repeated> &phrases() const { return m_phrases; }
    // The notice above the list; none without a repeated phrase.
    std::optional<QString> summary(const QLocale &locale) const;

private:
    QHash<QString, Duplicate> m_byCommand;
    QList<Repeated> m_phrases;
};
