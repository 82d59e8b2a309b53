#pragma once
// Names from the system's word list (/usr/share/dict/words, Debian's
// wamerican): a word the list holds only with a capital ("Anna", "London") is
// a name; one it also holds in lower case ("Apple", "Will") is not. The list is
// read once, off the GUI thread; until it is read, and without a list, no
// word is a name.

#include "platform/NameTagger.h"

#include <QSet>
#include <QMutex>

#include <atomic>
#include <memory>

class WordListNameTagger : public NameTagger {
public:
    static QString defaultPath();
    explicit WordListNameTagger(const QString &path = defaultPath());

    bool firstTokenIsName(const QString &context, qsizetype textStart) const override;
    // The list has been read (or found missing).
    bool isLoaded() const;
    // How many names the list gave.
    qsizetype nameCount() const;

    // The names of a word list's lines (exposed for tests).
    static QSet<QString> namesOf(const QStringList &words);

private:
    struct Loaded {
        mutable QMutex mutex;
        QSet<QString> names;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Loaded> m_loaded;
};
