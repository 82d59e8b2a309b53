#pragma once
// A typed key-value store per "suite", in place of the user-defaults database.
//
// Values keep their type across a restart: Bool, Int64, Double, String,
// String list (and lists of any of these), Data (QByteArray) and dictionaries
// (QVariantMap). Each suite is one JSON file written atomically; a suite whose
// file does not exist reads as empty, and nothing is written before its first
// change. A file that cannot be made sense of (damaged, too large, no regular
// file) is kept beside it under a new name ("<name>.unreadable-<date>-<time>.json")
// with a warning, and the suite starts empty; one the system refuses to read
// (its mode) is not damaged: it stays as it is, never written over, and the
// suite runs from memory. What is written is always one the reader accepts. A
// store without a file path lives in memory only (tests).
//
// Thread-safe: every call may come from any thread.

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>
#include <optional>

class UserDefaults {
public:
    // A suite's file is read only when it is a regular file of at most this
    // many bytes; anything else is set aside as a damaged file is. A write
    // that would pass it is written compact, and refused (reported as a
    // write failure, the last file kept) when even that would.
    static constexpr qint64 kFileSizeLimit = 32 * 1024 * 1024;

    // filePath empty: memory only.
    explicit UserDefaults(QString filePath = {}, QString suiteName = {});
    ~UserDefaults();

    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // A named suite beside this one (same folder, "<name>.json"), or a memory
    // suite kept by name when this one is memory-only; the same store for the
    // same name while it is held. Returns null for an empty name, a name with
    // a "/", or this suite's own name or file.
    std::shared_ptr<UserDefaults> suite(const QString &name);

    QString suiteName() const { return m_suiteName; }
    QString filePath() const { return m_filePath; }

    // The stored object with its own type, or an invalid QVariant when absent.
    QVariant object(const QString &key) const;
    bool contains(const QString &key) const;

    // Typed reads in the manner of the platform's database:
    // boolValue: true for Bool true, a non-zero number, or a string "true"/"yes"
    //   (case-insensitive) or a non-zero number; false otherwise or when absent.
    bool boolValue(const QString &key) const;
    // integer / doubleValue: a number, a Bool (0/1) or a numeric string; 0 otherwise.
    qint64 integer(const QString &key) const;
    double doubleValue(const QString &key) const;
    // string: a string, or a number written out; nothing otherwise.
    std::optional<QString> string(const QString &key) const;
    // stringArray: a list whose every element is a string; nothing otherwise.
    std::optional<QStringList> stringArray(const QString &key) const;
    std::optional<QByteArray> data(const QString &key) const;
    std::optional<QVariantMap> dictionary(const QString &key) const;

    // Stores a value. Supported: bool, integers, double, QString, QStringList,
    // QByteArray, QVariantList and QVariantMap of supported values. An invalid
    // QVariant removes the key.
    void set(const QString &key, const QVariant &value);
    void setBool(const QString &key, bool v) { set(key, QVariant(v)); }
    void setInteger(const QString &key, qint64 v) { set(key, QVariant::fromValue<qint64>(v)); }
    void setDouble(const QString &key, double v) { set(key, QVariant(v)); }
    void setString(const QString &key, const QString &v) { set(key, QVariant(v)); }
    void remove(const QString &key);

    // Several changes written as one file update.
    class Batch {
    public:
        explicit Batch(UserDefaults &d);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        UserDefaults &m_defaults;
    };

    // Writes pending changes; true when the suite is on disk (or memory-only).
    bool synchronize();
    // How many times the values have been written out (to the file, when the
    // suite has one).
    int writes() const;

    QStringList keys() const;
    QVariantMap dictionaryRepresentation() const;

    // Told the key after each change of its value (set, remove), on the thread
    // that changed it, once the store's own lock is released (so it may read
    // the store). Returns an id for removeObserver().
    using Observer = std::function<void(const QString &key)>;
    int addObserver(Observer observer);
    void removeObserver(int id);

    // Told the system's reason when the file could not be written (a full
    // disk, a lost folder), once until a write succeeds again; the changes
    // stay in memory and are written by the next write that can be. Called
    // on the thread that changed the store, outside its lock.
    using WriteFailureObserver = std::function<void(const QString &reason)>;
    void setWriteFailureObserver(WriteFailureObserver observer);

    // Told, once each, what the user must know of the file in their own
    // words: their settings were set aside, or cannot be read and are left as
    // they are, or a link in the file's place was set aside. Those from before
    // an observer is set (the read at construction) are told when it is set.
    // Called outside the store's locks, on the thread that set the observer
    // or changed the store.
    using NoticeObserver = std::function<void(const QString &sentence)>;
    void setNoticeObserver(NoticeObserver observer);

private:
    void notifyObservers(const QString &key);
    void reportWriteFailure();
    void reportNotices();

    void loadLocked();
    bool writeLocked();
    void changedLocked();

    mutable QMutex m_mutex;
    QString m_filePath;
    QString m_suiteName;
    // The file exists but could not be read nor moved aside.
    bool m_unwritable = false;
    QVariantMap m_values;
    int m_batchDepth = 0;
    bool m_dirty = false;
    int m_writes = 0;

    // The suites opened beside this one (suite()).
    QMutex m_suitesMutex;
    QHash<QString, std::weak_ptr<UserDefaults>> m_suites;
    QHash<QString, std::shared_ptr<UserDefaults>> m_memorySuites;

    QMutex m_observerMutex;
    std::vector<std::pair<int, std::shared_ptr<const Observer>>> m_observers;
    int m_nextObserverId = 1;
    std::shared_ptr<const WriteFailureObserver> m_writeFailureObserver;
    // Whether the last write failed, and its reason while not yet reported.
    bool m_writeFailing = false;
    QString m_failureToReport;
    // The user's notices not yet told (under m_mutex).
    QStringList m_noticesToReport;
    std::shared_ptr<const NoticeObserver> m_noticeObserver;
};
