#pragma once
// The language guess over libexttextcat: its fingerprints of the candidate
// languages, loaded once per set of candidates. libexttextcat is opened by
// its soname at the first guess, not linked; without it no language is
// guessed, and error() says why.

#include "platform/LanguageGuess.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>

class TextcatLanguageGuess : public LanguageGuess {
public:
    // The folder of the fingerprint files (Debian's by default).
    explicit TextcatLanguageGuess(QString fingerprints = QStringLiteral("/usr/share/libexttextcat/"));
    // The same with the library at another name (tests).
    TextcatLanguageGuess(QString fingerprints, const QByteArray &library);
    ~TextcatLanguageGuess() override;

    std::optional<QString> dominantLanguage(const QString &text, const QStringList &candidates) const override;
    // What does not work and why, when the library could not be loaded.
    QString error() const;

private:
    void *classifierFor(const QStringList &candidates) const;

    // Opens the library at the first call; false without it. Under the mutex.
    bool openLibrary() const;

    QString m_folder;
    const QByteArray m_library;
    mutable bool m_tried = false;
    mutable QString m_error;
    mutable void *(*m_init)(const char *, const char *) = nullptr;
    mutable char *(*m_classify)(void *, const char *, size_t) = nullptr;
    mutable void (*m_done)(void *) = nullptr;
    mutable QMutex m_mutex;
    mutable QHash<QString, void *> m_classifiers; // by the joined candidates
};
