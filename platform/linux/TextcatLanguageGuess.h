#pragma once
// The language guess over libexttextcat: its fingerprints of the candidate
// languages, loaded once per set of candidates.

#include "platform/LanguageGuess.h"

#include <QHash>
#include <QMutex>

class TextcatLanguageGuess : public LanguageGuess {
public:
    // The folder of the fingerprint files (Debian's by default).
    explicit TextcatLanguageGuess(QString fingerprints = QStringLiteral("/usr/share/libexttextcat/"));
    ~TextcatLanguageGuess() override;

    std::optional<QString> dominantLanguage(const QString &text, const QStringList &candidates) const override;

private:
    void *classifierFor(const QStringList &candidates) const;

    QString m_folder;
    mutable QMutex m_mutex;
    mutable QHash<QString, void *> m_classifiers; // by the joined candidates
};
