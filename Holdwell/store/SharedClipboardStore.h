#pragma once
// The clipboard history in one SQLite database and one folder of image files
// that two applications open at the same time: this one (client "vantorix")
// and the sibling clipboard application ("fennick"). The layout, schema,
// fingerprint and revision rules are a format shared between processes:
//
//   <folder>/shared-history.sqlite   (0600; its -wal and -shm files too)
//   <folder>/images/<fingerprint>.png (0600; the folders 0700)
//   clips(fingerprint TEXT PRIMARY KEY, id TEXT NOT NULL UNIQUE,
//         modified REAL NOT NULL, payload BLOB NOT NULL)
//   metadata(key TEXT PRIMARY KEY, value INTEGER NOT NULL): 'revision',
//         'imported:<source>'
//   clients(id TEXT PRIMARY KEY)
//
// Every change to clips raises 'revision' in the same transaction; a reader
// that sees the same revision again knows nothing changed. Writers begin with
// BEGIN IMMEDIATE, readers with BEGIN DEFERRED; a busy database is waited
// for up to 5 s. At most 1000 rows stay after each add.
//
// Synchronous and blocking (busy waits, FULL syncs): used on a worker thread,
// never on the GUI thread (ClipboardManager runs it on its own thread). One
// connection; every statement is prepared and every value bound. Failures
// throw SharedClipboardStore::Error.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

class SharedClipboardStore {
public:
    struct Error : std::exception {
        enum class Kind {
            Database, // the message: "Could not open shared history" or SQLite's own
            InvalidImage, // an image item whose bytes cannot be found or read
            NewerProtocol, // the file's format version is above 1
            File, // a folder, file or history file could not be made or read
            Damaged, // the database file is not a database, or a damaged one
        };
        Kind kind;
        QString message;
        Error(Kind k, QString m) : kind(k), message(std::move(m)), m_what(message.toUtf8()) {}
        const char *what() const noexcept override { return m_what.constData(); }

    private:
        QByteArray m_what;
    };

    // Moves a damaged database (and its log files) out of the way, beside
    // it, so that the next open starts a fresh one; the name it now has, or
    // empty when it could not be moved.
    static QString setDamagedAside(const QString &directory, const QDateTime &now);

    struct Snapshot {
        qint64 revision = 0;
        QList<ClipboardItem> items; // newest first
        int unreadable = 0; // rows whose payload did not decode (left out)
    };

    static constexpr int kMaxRows = 1000;
    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr int kSweepEveryAdds = 100;

    // Opens or creates the store in the folder (made 0700). A file of a
    // newer format is refused before anything in it is changed.
    explicit SharedClipboardStore(const QString &directory);
    ~SharedClipboardStore();
    SharedClipboardStore(const SharedClipboardStore &) = delete;
    SharedClipboardStore &operator=(const SharedClipboardStore &) = delete;

    QString directory() const { return m_directory; }
    QString databasePath() const;
    QString imagesDirectory() const;

    // Lower-case hex SHA-256 of the raw kind followed by the content bytes.
    static QString fingerprint(ClipboardContentType type, const QByteArray &content);

    void registerClient(const QString &clientID);
    bool hasClient(const QString &clientID);
    // The revision alone: the cheap question asked before a snapshot.
    qint64 revision();
    // The revision and whether the client is registered, in one read.
    struct Probe {
        qint64 revision = 0;
        bool hasClient = false;
    };
    Probe probe(const QString &clientID);
    // The revision and the newest items (a limit below 1 counts as 1). A row
    // whose payload does not decode is left out and counted.
    Snapshot snapshot(int limit);
    // Stores one item at its time: the same content again keeps its row's id
    // and moves to the new time. Image bytes come from memory, else from the
    // plain file name in `imagesFolder` (none: the store's own folder).
    // Keeps the 1000 newest rows and removes the image files of the rows it
    // let go; every kSweepEveryAdds adds (and after a failed add) it also
    // removes every image file no row names.
    void add(const ClipboardItem &item, const std::optional<QString> &imagesFolder = std::nullopt);
    // Deletes the row with this id (the revision rises also when none
    // matched), removes its image file and checkpoints the log, so that
    // the deleted content is in no file afterwards.
    void deleteItem(const QUuid &id);
    // Moves the row to the given time; the revision rises only when a row changed.
    void touch(const QUuid &id, const QDateTime &now);
    // Deletes every row, their image files, and checkpoints the log.
    void deleteAll();
    // Deletes image files no row names; with a row that cannot be read,
    // nothing is deleted.
    void removeOrphanImages();
    // Imports an older local history folder ("history.json", "images") once
    // per source name, keeping a stored row that is as new or newer. The
    // source is only read. False when there was nothing to import.
    bool importLegacyHistory(const QString &folder, const QString &name);
    // Copies the log back into the database and truncates it.
    void checkpoint();

private:
    using Value = std::variant<QString, QByteArray, double>;
    class Statement;

    Statement prepare(const char *sql, const QList<Value> &bindings = {});
    void exec(const char *sql, const QList<Value> &bindings = {});
    qint64 readInteger(const char *sql, const QList<Value> &bindings = {});
    template<class Body>
    void transaction(bool deferred, Body body);
    [[noreturn]] void fail() const;
    void raiseRevision();
    qint64 currentRevision(); // inside a transaction
    // The image file names of the rows it deleted.
    QStringList keepNewestRows();
    void removeImagesOfRemovedRows(const QStringList &names);
    // Returns false when keepNewer found an as new or newer row.
    bool upsert(const ClipboardItem &item, const std::optional<QString> &imagesFolder, bool keepNewer);
    void removeOrphanImagesLocked();
    void close();

    QString m_directory;
    sqlite3 *m_db = nullptr;
    // Prepared statements by their text, kept for the connection's life.
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
    QMutex m_lock;
    // The rows the last reading decoded, by fingerprint: what identifies
    // their payload (its hash and length) and the item it gave.
    struct DecodedRow {
        size_t payloadHash = 0;
        qsizetype payloadSize = 0;
        ClipboardItem item;
    };
    QHash<QByteArray, DecodedRow> m_decoded;
    // The whole table as the last reading left it, kept up to date by this
    // connection's own adds and touches: while the revision is the one it
    // was read or written at, no other writer changed a row, and a snapshot
    // is answered from it without reading the rows again. Any change it
    // cannot follow (another writer's, a delete, an import, a failed write)
    // drops it, and the next snapshot reads the table.
    struct KnownRow {
        QByteArray fingerprint;
        QByteArray id; // the id column's text, the order's second key
        double modified = 0;
        ClipboardItem item;
    };
    struct KnownTable {
        qint64 revision = 0;
        QList<KnownRow> rows; // in the reading's order: newest first, then by id
        QSet<QByteArray> unreadable; // fingerprints of rows whose payload does not decode
    };
    std::optional<KnownTable> m_known;
    // Places the row in m_known by (modified DESC, id), replacing the row of
    // its fingerprint.
    void placeKnownRow(KnownRow row);
    void forgetKnownRow(const QByteArray &fingerprint);
    // The payload and keys of the row upsert() wrote last.
    struct WrittenRow {
        QByteArray fingerprint;
        QByteArray id;
        double modified = 0;
        QByteArray payload;
    };
    std::optional<WrittenRow> m_written;
    QList<QByteArray> m_trimmed; // fingerprints keepNewestRows() deleted
    int m_addsSinceSweep = 0;
    bool m_sweepDue = true; // the first add sweeps what earlier runs left
};
