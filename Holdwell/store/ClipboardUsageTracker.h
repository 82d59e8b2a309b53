#pragma once
// How often the user copies and pastes the same text, so that texts the user
// keeps retyping can be offered as dictionary words or text shortcuts; and
// the texts the user no longer wants offered (kept as fingerprints only).
//
// One record per distinct text (whitespace collapsed, letter case and
// diacritics folded), at most 800 (the least used, then the oldest, go);
// texts of 8 to 240 characters that are no key or card number; images and
// files are never counted. Files, in <data>/<storage folder name>:
//   "clipboard-usage.json"               {usage key: record}
//   "clipboard-suggestions-hidden.json"  [fingerprint, …] (at most 2000)
// A text the secrets classifier labels is never written in clear: its record
// is filed under "secret:" + the text's fingerprint with the masked text; the
// clear text stays in memory for this run only. A records file that cannot be
// read is kept aside before the next save replaces it.
//
// Counting writes the file 0.75 s after the last use; forgetting writes at
// once. GUI thread only.

#include "Holdwell/store/ShortcutSuggestions.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

struct ClipboardUsageRecord {
    QString text;
    int copyCount = 0;
    int pasteCount = 0;
    QDateTime lastUsedAt;
    std::optional<int> days;
    std::optional<QString> source;
    std::optional<bool> dismissed;

    int uses() const { return copyCount + pasteCount; }
    bool operator==(const ClipboardUsageRecord &) const = default;
};

class ClipboardUsageTracker {
public:
    static constexpr int kMaxRecords = 800;
    static constexpr int kMaxHiddenSuggestions = 2000;
    static constexpr int kMaxTrackedTextLength = 500;
    static constexpr int kMaxReplacementLength = 240;
    static constexpr qint64 kSaveDelayMs = 750;

    // Loads both files from the folder.
    ClipboardUsageTracker(Clock &clock, Scheduler &scheduler, const QString &folder);
    ~ClipboardUsageTracker();

    static QString usageKey(const QString &text);
    static QString comparisonKey(const QString &text);
    static QString fingerprint(const QString &text);
    static std::optional<QString> trackableText(const QString &text, int maxLength);

    void recordCopy(const ClipboardItem &item, const std::optional<QString> &source = std::nullopt);
    void recordPaste(const ClipboardItem &item);
    void forget(const ClipboardItem &item);
    void forgetAll();
    void retainRecords(const QList<ClipboardItem> &items);
    void hideSuggestion(const QString &text) { hideSuggestions({text}); }
    void hideSuggestions(const QStringList &texts);

    const QHash<QString, ClipboardUsageRecord> &records() const { return m_records; }
    // A secret's clear text, known only while this run has seen it.
    std::optional<QString> clearText(const QString &key) const;
    const QStringList &hiddenFingerprints() const { return m_hidden; }
    bool isHidden(const QString &text) const { return m_hiddenSet.contains(fingerprint(comparisonKey(text))); }
    QString usageFilePath() const;
    QString hiddenFilePath() const;
    // Writes a pending deferred save now.
    void flush();

    // Words the spell checker calls misspelt are distinctive terms; without
    // one only their capitals make them so.
    void setSpellChecker(const SpellChecker *spelling) { m_spelling = spelling; }
    // The best `limit` words and shortcuts to offer, none of them already an
    // entry's text or hidden. A secret is offered only while this run knows
    // its clear text. Changes nothing.
    QList<ClipboardShortcutSuggestion> suggestions(const QList<DictionaryEntryTexts> &existing, int limit) const;

private:
    // The key a text is filed under (a secret's is its fingerprint).
    static QString recordKey(const QString &trackable);
    template<class Update>
    void record(const ClipboardItem &item, Update update);
    void loadRecords();
    void saveRecords();
    void saveHiddenFingerprints();
    void scheduleSave();
    void pruneRecords();

    // The keys an item of the history is filed under, with its text, kept
    // between readings of the history (the text is the item's own, shared).
    struct ItemKeys {
        QString text;
        QString usageKey;
        QString recordKey; // empty: the text is not counted
        quint64 reading = 0; // the last reading that held the item
    };
    // Counts a key's use by one more (or one fewer) item of the history; a
    // key no item names any more is kept in `m_released` for the records.
    void holdKeys(const ItemKeys &keys);
    void releaseKeys(const ItemKeys &keys);
    void releaseKey(const QString &key);

    Clock &m_clock;
    Scheduler &m_scheduler;
    QHash<QUuid, ItemKeys> m_itemKeys;
    QHash<QString, int> m_keyUses; // the keys of m_itemKeys, each with its number of items
    quint64 m_reading = 0;
    // Since the last reading: keys no item names any more, and records added;
    // the next reading drops those of them no item names. All records are
    // asked before the first reading (the loaded file's).
    QSet<QString> m_released;
    QSet<QString> m_recordsAdded;
    bool m_checkAllRecords = true;
    QString m_folder;
    QHash<QString, ClipboardUsageRecord> m_records;
    QHash<QString, QString> m_secretTexts;
    QStringList m_hidden;
    QSet<QString> m_hiddenSet;
    const SpellChecker *m_spelling = nullptr;
    Scheduler::TimerId m_saveTimer{};
    bool m_savePending = false;
};
