#pragma once
// The custom vocabulary sent with every take: the user's stored entries, the
// phrases of their shortcuts, the spoken-symbol words, the voice-shortcut
// trigger phrases and the names of the enabled send-to targets.

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>

class UserDefaults;

using DictionaryEntry = QMap<QString, QString>;

class DictionaryPayload {
public:
    // Builds the payload from the stored dictionary text, the voice-shortcut
    // entries and the send-to settings in `defaults`. The parse of the stored
    // text is cached until the text changes. Safe to call from any thread.
    QList<DictionaryEntry> build(const QString &rawText, const QList<DictionaryEntry> &voiceCommandEntries,
                                 const UserDefaults &defaults);

    // Compact JSON array of the entries; "" when it cannot be serialised.
    static QString toJSONString(const QList<DictionaryEntry> &entries);
    // The "word" values in order, case unchanged.
    static QStringList words(const QList<DictionaryEntry> &entries);
    // The stored text's entries: an array of objects whose values are all
    // strings; anything else gives none.
    static QList<DictionaryEntry> parseStoredEntries(const QString &rawText);

    int parseCount() const;

private:
    mutable QMutex m_mutex;
    QString m_cachedText;
    QList<DictionaryEntry> m_cachedEntries;
    int m_parseCount = 0;
};
