#pragma once
// Names from the system's word list (/usr/share/dict/words, Debian's
// wamerican): a word the list holds only with a capital ("Anna", "London") is
// a name; one it also holds in lower case ("Apple", "Will") is not. The list is
// read once, off the GUI thread; until it is read, and without a list, no
// word is a name.
//
// Of the list's hundred thousand words only the names are kept, as one sorted
// block of UTF-8 text (about 10,000 names, some 100 kB); the list itself is
// read into a few large buffers that go back to the system once the names are
// found, so the reading leaves no heap of small freed strings behind.

#include "platform/NameTagger.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

class WordListNameTagger : public NameTagger {
public:
    static QString defaultPath();
    explicit WordListNameTagger(const QString &path = defaultPath());

    bool firstTokenIsName(const QString &context, qsizetype textStart) const override;
    // The list has been read (or found missing).
    bool isLoaded() const;
    // How many names the list gave.
    qsizetype nameCount() const;

    // The names of a word list (one word a line, UTF-8), sorted by their
    // bytes, without repeats.
    class Names {
    public:
        static Names of(QByteArrayView list);
        bool contains(QByteArrayView word) const;
        qsizetype size() const { return qsizetype(m_starts.size()); }
        QByteArrayView at(qsizetype i) const;

    private:
        QByteArray m_text; // the names one after another
        std::vector<quint32> m_starts; // where each begins in m_text
    };

private:
    struct Loaded {
        mutable QMutex mutex;
        Names names;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Loaded> m_loaded;
};
