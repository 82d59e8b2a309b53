#include "Holdwell/store/SharedClipboardStore.h"

#include "platform/SaveFile.h"

#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <fcntl.h>
#include "platform/linux/SqliteLibrary.h"
#include <unistd.h>

namespace {

// A copied picture, or an older history's file.
constexpr qint64 kMostImportedFileBytes = 256 * 1024 * 1024;

const char *const kDatabaseName = "shared-history.sqlite";
const char *const kRaiseRevision = "UPDATE metadata SET value=value+1 WHERE key='revision'";

QString fileInFolder(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

void makeFolder(const QString &path)
{
    QString error;
    if (!Paths::makePrivateFolder(path, &error))
        throw SharedClipboardStore::Error(SharedClipboardStore::Error::Kind::File,
                                          QStringLiteral("Could not create %1: %2").arg(path, error));
}

// The database and its log files are made user-only before SQLite writes a
// byte into them (SQLite gives the -wal and -shm files the database's mode).
void makePrivateFileIfMissing(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

// The connection's busy handler: short even waits up to the busy timeout, so
// that another process writing without pause still lets this one in between
// its transactions (SQLite's own waits grow to 100 ms and miss those gaps,
// and two writers would take turns sleeping). 0.1 ms for the first 100 ms,
// then 1 ms.
int waitForLock(void *, int attempt)
{
    static thread_local QElapsedTimer waited;
    if (attempt == 0)
        waited.start();
    const qint64 ms = waited.elapsed();
    if (ms >= SharedClipboardStore::kBusyTimeoutMs)
        return 0;
    ::usleep(ms < 100 ? 100 : 1000);
    return 1;
}

// A prepared statement of the connection's cache: reset, not finalised, when
// done (one made for a nested use of the same text is finalised).
class SharedClipboardStore::Statement {
public:
    Statement(sqlite3_stmt *stmt, const SharedClipboardStore *store, bool cached)
        : m_stmt(stmt), m_store(store), m_cached(cached)
    {}
    Statement(Statement &&other) noexcept : m_stmt(other.m_stmt), m_store(other.m_store), m_cached(other.m_cached)
    {
        other.m_stmt = nullptr;
    }
    ~Statement()
    {
        if (!m_cached) {
            sqlitelibrary::functions().sqlite3_finalize(m_stmt);
        } else if (m_stmt) {
            sqlitelibrary::functions().sqlite3_reset(m_stmt);
            sqlitelibrary::functions().sqlite3_clear_bindings(m_stmt);
        }
    }
    // True with a row, false when done; anything else throws.
    bool step()
    {
        const int rc = sqlitelibrary::functions().sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        m_store->fail();
    }
    qint64 integer(int column) const { return sqlitelibrary::functions().sqlite3_column_int64(m_stmt, column); }
    double real(int column) const { return sqlitelibrary::functions().sqlite3_column_double(m_stmt, column); }
    QString text(int column) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlitelibrary::functions().sqlite3_column_text(m_stmt, column));
        return t ? QString::fromUtf8(t, sqlitelibrary::functions().sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    // The column's bytes as SQLite holds them, valid until the next step.
    QByteArrayView bytes(int column) const
    {
        const void *b = sqlitelibrary::functions().sqlite3_column_blob(m_stmt, column);
        return b ? QByteArrayView(static_cast<const char *>(b),
                                  sqlitelibrary::functions().sqlite3_column_bytes(m_stmt, column))
                 : QByteArrayView();
    }
    QByteArray blob(int column) const
    {
        const void *b = sqlitelibrary::functions().sqlite3_column_blob(m_stmt, column);
        return b
            ? QByteArray(static_cast<const char *>(b), sqlitelibrary::functions().sqlite3_column_bytes(m_stmt, column))
            : QByteArray();
    }

private:
    sqlite3_stmt *m_stmt;
    const SharedClipboardStore *m_store;
    bool m_cached;
};

SharedClipboardStore::SharedClipboardStore(const QString &directory) : m_directory(QDir::cleanPath(directory))
{
    makeFolder(m_directory);
    makeFolder(imagesDirectory());
    const QString path = databasePath();
    makePrivateFileIfMissing(path);
    if (!sqlitelibrary::functions().loaded)
        throw Error(Error::Kind::Database,
                    QStringLiteral("Could not open shared history: %1").arg(sqlitelibrary::functions().error));
    if (sqlitelibrary::functions().sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                                   nullptr)
        != SQLITE_OK) {
        close();
        throw Error(Error::Kind::Database, QStringLiteral("Could not open shared history"));
    }
    try {
        sqlitelibrary::functions().sqlite3_busy_handler(m_db, waitForLock, nullptr);
        // The format version is read before anything could write: a newer
        // file keeps every byte (the journal mode is in its header too).
        if (readInteger("PRAGMA user_version") > 1)
            throw Error(Error::Kind::NewerProtocol, QStringLiteral("newer format"));
        Statement(prepare("PRAGMA journal_mode=WAL")).step();
        Statement(prepare("PRAGMA synchronous=FULL")).step();
        Statement(prepare("PRAGMA secure_delete=ON")).step();
        // Schema and version in one write transaction: two first opens at
        // once cannot interleave, and the version is set only from 0.
        transaction(false, [this] {
            const qint64 version = readInteger("PRAGMA user_version");
            if (version > 1)
                throw Error(Error::Kind::NewerProtocol, QStringLiteral("newer format"));
            exec("CREATE TABLE IF NOT EXISTS clips (fingerprint TEXT PRIMARY KEY, id TEXT NOT NULL UNIQUE, "
                 "modified REAL NOT NULL, payload BLOB NOT NULL)");
            // The history is read newest first after every change: in the
            // index's order, rather than sorting every row with its payload.
            // Another writer keeps it up to date without knowing of it.
            exec("CREATE INDEX IF NOT EXISTS clips_by_modified ON clips (modified DESC, id)");
            exec("CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value INTEGER NOT NULL)");
            exec("CREATE TABLE IF NOT EXISTS clients (id TEXT PRIMARY KEY)");
            exec("INSERT OR IGNORE INTO metadata VALUES ('revision', 0)");
            if (version == 0)
                exec("PRAGMA user_version=1");
        });
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString file = path + QLatin1String(suffix);
            if ((QFileInfo::exists(file) || !*suffix) && !Paths::makePrivateFile(file))
                throw Error(Error::Kind::File, QStringLiteral("Could not protect %1").arg(file));
        }
    } catch (...) {
        close();
        throw;
    }
}

SharedClipboardStore::~SharedClipboardStore()
{
    close();
}

void SharedClipboardStore::close()
{
    for (const auto &[sql, stmt] : m_statements)
        sqlitelibrary::functions().sqlite3_finalize(stmt);
    m_statements.clear();
    if (m_db)
        sqlitelibrary::functions().sqlite3_close_v2(m_db);
    m_db = nullptr;
}

QString SharedClipboardStore::databasePath() const
{
    return fileInFolder(m_directory, QString::fromLatin1(kDatabaseName));
}

QString SharedClipboardStore::imagesDirectory() const
{
    return fileInFolder(m_directory, QStringLiteral("images"));
}

QString SharedClipboardStore::fingerprint(ClipboardContentType type, const QByteArray &content)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(clipboardcontent::rawValue(type).toUtf8());
    hash.addData(content);
    return QString::fromLatin1(hash.result().toHex());
}

void SharedClipboardStore::fail() const
{
    const int code = m_db ? (sqlitelibrary::functions().sqlite3_errcode(m_db) & 0xff) : SQLITE_MISUSE;
    const Error::Kind kind = code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Error::Kind::Damaged
                                                                             : Error::Kind::Database;
    throw Error(kind,
                m_db ? QString::fromUtf8(sqlitelibrary::functions().sqlite3_errmsg(m_db)) : QStringLiteral("closed"));
}

QString SharedClipboardStore::setDamagedAside(const QString &directory, const QDateTime &now)
{
    const QString path = fileInFolder(QDir::cleanPath(directory), QString::fromLatin1(kDatabaseName));
    const QString aside = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, aside))
        return {};
    // The log files belong to the damaged file: they go with it.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (QFileInfo::exists(file))
            QFile::rename(file, aside + QLatin1String(suffix));
    }
    return aside;
}

SharedClipboardStore::Statement SharedClipboardStore::prepare(const char *sql, const QList<Value> &bindings)
{
    sqlite3_stmt *&slot = m_statements[sql];
    const bool cached = !slot || !sqlitelibrary::functions().sqlite3_stmt_busy(slot);
    sqlite3_stmt *stmt = cached ? slot : nullptr;
    if (!stmt) {
        if (sqlitelibrary::functions().sqlite3_prepare_v3(m_db, sql, -1, cached ? SQLITE_PREPARE_PERSISTENT : 0, &stmt,
                                                          nullptr)
            != SQLITE_OK) {
            sqlitelibrary::functions().sqlite3_finalize(stmt);
            fail();
        }
        if (cached)
            slot = stmt;
    }
    Statement statement(stmt, this, cached);
    int index = 1;
    for (const Value &value : bindings) {
        int rc = SQLITE_OK;
        if (const auto *text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            rc = sqlitelibrary::functions().sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()),
                                                              SQLITE_TRANSIENT);
        } else if (const auto *data = std::get_if<QByteArray>(&value)) {
            rc = sqlitelibrary::functions().sqlite3_bind_blob(stmt, index, data->constData(), int(data->size()),
                                                              SQLITE_TRANSIENT);
        } else {
            rc = sqlitelibrary::functions().sqlite3_bind_double(stmt, index, std::get<double>(value));
        }
        if (rc != SQLITE_OK)
            fail();
        ++index;
    }
    return statement;
}

void SharedClipboardStore::exec(const char *sql, const QList<Value> &bindings)
{
    prepare(sql, bindings).step();
}

qint64 SharedClipboardStore::readInteger(const char *sql, const QList<Value> &bindings)
{
    Statement statement = prepare(sql, bindings);
    return statement.step() ? statement.integer(0) : 0;
}

template<class Body>
void SharedClipboardStore::transaction(bool deferred, Body body)
{
    exec(deferred ? "BEGIN DEFERRED" : "BEGIN IMMEDIATE");
    try {
        body();
        exec("COMMIT");
    } catch (...) {
        sqlitelibrary::functions().sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SharedClipboardStore::raiseRevision()
{
    exec(kRaiseRevision);
}

qint64 SharedClipboardStore::currentRevision()
{
    return readInteger("SELECT value FROM metadata WHERE key='revision'");
}

QStringList SharedClipboardStore::keepNewestRows()
{
    // The rows after the newest 1000 (newest first, then by id) are the
    // oldest ones in the reverse order: only those few are picked out. The
    // image files they name are handed back for removal.
    QStringList images;
    const qint64 rows = readInteger("SELECT COUNT(*) FROM clips");
    if (rows <= kMaxRows)
        return images;
    Statement removed = prepare("DELETE FROM clips WHERE id IN (SELECT id FROM clips ORDER BY modified ASC, id DESC "
                                "LIMIT ?) RETURNING fingerprint, payload",
                                {double(rows - kMaxRows)});
    while (removed.step()) {
        m_trimmed << removed.blob(0);
        const QString name = removed.text(0) + QStringLiteral(".png");
        const auto item = ClipboardItem::fromPayload(removed.blob(1));
        // A row that does not decode may name a file all the same: the
        // next sweep decides.
        if (!item)
            m_sweepDue = true;
        else if (item->imageFileName == name)
            images << name;
    }
    return images;
}

void SharedClipboardStore::removeImagesOfRemovedRows(const QStringList &names)
{
    // Asked under the write lock: a row that names the file again (the same
    // image copied meanwhile, here or by the other application) keeps it.
    transaction(false, [&] {
        QDir folder(imagesDirectory());
        for (const QString &name : names)
            if (readInteger("SELECT EXISTS(SELECT 1 FROM clips WHERE fingerprint=?)", {name.chopped(4)}) == 0)
                folder.remove(name);
    });
}

void SharedClipboardStore::registerClient(const QString &clientID)
{
    QMutexLocker locker(&m_lock);
    transaction(false, [&] { exec("INSERT OR IGNORE INTO clients VALUES (?)", {clientID}); });
}

bool SharedClipboardStore::hasClient(const QString &clientID)
{
    QMutexLocker locker(&m_lock);
    return readInteger("SELECT COUNT(*) FROM clients WHERE id=?", {clientID}) > 0;
}

qint64 SharedClipboardStore::revision()
{
    QMutexLocker locker(&m_lock);
    return readInteger("SELECT value FROM metadata WHERE key='revision'");
}

SharedClipboardStore::Probe SharedClipboardStore::probe(const QString &clientID)
{
    QMutexLocker locker(&m_lock);
    Statement statement = prepare("SELECT (SELECT value FROM metadata WHERE key='revision'), "
                                  "EXISTS(SELECT 1 FROM clients WHERE id=?)",
                                  {clientID});
    if (!statement.step())
        return {};
    return {statement.integer(0), statement.integer(1) != 0};
}

SharedClipboardStore::Snapshot SharedClipboardStore::snapshot(int limit)
{
    QMutexLocker locker(&m_lock);
    Snapshot snapshot;
    const int wanted = std::max(1, limit);
    transaction(true, [&] {
        snapshot.revision = readInteger("SELECT value FROM metadata WHERE key='revision'");
        // Nobody changed a row since this connection last read or wrote the
        // whole table: its rows are the ones known.
        if (m_known && m_known->revision == snapshot.revision
            && m_known->rows.size() + m_known->unreadable.size() <= wanted) {
            snapshot.items.reserve(m_known->rows.size());
            for (const KnownRow &row : std::as_const(m_known->rows))
                snapshot.items << row.item;
            snapshot.unreadable = int(m_known->unreadable.size());
            return;
        }
        m_known.reset();
        Statement rows = prepare("SELECT fingerprint, payload, id, modified FROM clips ORDER BY modified DESC, id "
                                 "LIMIT ?",
                                 {double(wanted)});
        // A row whose payload is the one decoded last time (same hash and
        // length) gives the same item without decoding its JSON again.
        QHash<QByteArray, DecodedRow> decoded;
        decoded.reserve(std::min(wanted, kMaxRows));
        KnownTable table;
        table.revision = snapshot.revision;
        table.rows.reserve(std::min(wanted, kMaxRows));
        qsizetype read = 0;
        while (rows.step()) {
            ++read;
            const QByteArray print = rows.blob(0);
            const QByteArrayView payload = rows.bytes(1);
            const size_t hash = qHash(payload, 0);
            const auto known = m_decoded.constFind(print);
            std::optional<ClipboardItem> item;
            if (known != m_decoded.cend() && known->payloadHash == hash && known->payloadSize == payload.size())
                item = known->item;
            else
                item = ClipboardItem::fromPayload(payload.toByteArray());
            // One row another writer spoilt does not hide the others.
            if (!item) {
                ++snapshot.unreadable;
                table.unreadable.insert(print);
                continue;
            }
            decoded.insert(print, DecodedRow{hash, payload.size(), *item});
            snapshot.items << *item;
            table.rows << KnownRow{print, rows.blob(2), rows.real(3), std::move(*item)};
        }
        m_decoded = std::move(decoded);
        // Known only when these are all the rows.
        if (read < wanted || readInteger("SELECT COUNT(*) FROM clips") == read)
            m_known = std::move(table);
    });
    return snapshot;
}

void SharedClipboardStore::placeKnownRow(KnownRow row)
{
    forgetKnownRow(row.fingerprint);
    QList<KnownRow> &rows = m_known->rows;
    // The reading's order: modified descending, then the id's bytes ascending.
    qsizetype at = 0;
    while (
        at < rows.size()
        && (rows.at(at).modified > row.modified || (rows.at(at).modified == row.modified && rows.at(at).id < row.id)))
        ++at;
    rows.insert(at, std::move(row));
}

void SharedClipboardStore::forgetKnownRow(const QByteArray &fingerprint)
{
    if (m_known->unreadable.remove(fingerprint))
        return;
    m_known->rows.removeIf([&fingerprint](const KnownRow &row) { return row.fingerprint == fingerprint; });
}

bool SharedClipboardStore::upsert(const ClipboardItem &item, const std::optional<QString> &imagesFolder, bool keepNewer)
{
    ClipboardItem copy = item;
    QByteArray content;
    if (item.contentType != ClipboardContentType::Image) {
        if (item.fileURLString)
            content = item.fileURLString->toUtf8();
        else if (item.textContent)
            content = item.textContent->toUtf8();
    } else if (item.imageData) {
        content = *item.imageData;
    } else {
        if (!item.imageFileName || !ClipboardItem::isPlainFileName(*item.imageFileName))
            throw Error(Error::Kind::InvalidImage, QStringLiteral("image file name"));
        regularfile::Read file = regularfile::read(
            fileInFolder(imagesFolder.value_or(imagesDirectory()), *item.imageFileName), kMostImportedFileBytes);
        if (!file)
            throw Error(Error::Kind::InvalidImage, file.reason);
        content = std::move(*file.bytes);
    }
    const QString print = fingerprint(item.contentType, content);
    const double modified = double(item.timestamp.toMSecsSinceEpoch()) / 1000.0;
    {
        Statement row = prepare("SELECT id, modified FROM clips WHERE fingerprint=?", {print});
        if (row.step()) {
            if (keepNewer && row.real(1) >= modified)
                return false;
            // The row's own id column: the entry keeps its identity without
            // its payload having to be readable.
            const QUuid existing = QUuid::fromString(row.text(0));
            if (!existing.isNull())
                copy.id = existing;
        }
    }
    if (item.contentType == ClipboardContentType::Image) {
        const QString name = print + QStringLiteral(".png");
        const QString path = fileInFolder(imagesDirectory(), name);
        if (!QFileInfo::exists(path)) {
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !savefile::commitWhole(file, content))
                throw Error(Error::Kind::File, file.errorString());
            if (!Paths::makePrivateFile(path))
                throw Error(Error::Kind::File, QStringLiteral("Could not protect %1").arg(path));
        }
        copy.imageFileName = name;
        copy.imageData.reset();
    }
    const QByteArray payload = copy.toPayload();
    exec("INSERT INTO clips VALUES (?, ?, ?, ?) ON CONFLICT(fingerprint) DO UPDATE SET id=excluded.id, "
         "modified=excluded.modified, payload=excluded.payload",
         {print, copy.idString(), modified, payload});
    m_written = WrittenRow{print.toUtf8(), copy.idString().toUtf8(), modified, payload};
    return true;
}

void SharedClipboardStore::add(const ClipboardItem &item, const std::optional<QString> &imagesFolder)
{
    QMutexLocker locker(&m_lock);
    // One write transaction per add: the row, the trim and the revision. The
    // trimmed rows' images go at once; the sweep of every file no row names
    // (left by a failed add, or by the other application) runs every
    // kSweepEveryAdds adds, and after a failure.
    QStringList trimmedImages;
    try {
        transaction(false, [&] {
            const qint64 before = m_known ? currentRevision() : -1;
            m_written.reset();
            m_trimmed.clear();
            upsert(item, imagesFolder, false);
            trimmedImages = keepNewestRows();
            raiseRevision();
            // The table known is the one this write changed: it follows the
            // write (the row placed by its time, the trimmed ones dropped).
            if (!m_known || m_known->revision != before || !m_written) {
                m_known.reset();
                return;
            }
            std::optional<ClipboardItem> stored = ClipboardItem::fromPayload(m_written->payload);
            if (!stored) {
                m_known.reset();
                return;
            }
            m_decoded.insert(
                m_written->fingerprint,
                DecodedRow{qHash(QByteArrayView(m_written->payload), 0), m_written->payload.size(), *stored});
            placeKnownRow(KnownRow{m_written->fingerprint, m_written->id, m_written->modified, std::move(*stored)});
            for (const QByteArray &print : std::as_const(m_trimmed)) {
                forgetKnownRow(print);
                m_decoded.remove(print);
            }
            m_known->revision = before + 1;
        });
    } catch (...) {
        m_known.reset();
        m_sweepDue = true;
        throw;
    }
    // The item is stored: a clean-up that cannot run now (the database busy
    // past its wait) is left to the next sweep, and the add stands.
    try {
        if (!trimmedImages.isEmpty())
            removeImagesOfRemovedRows(trimmedImages);
        if (++m_addsSinceSweep >= kSweepEveryAdds)
            m_sweepDue = true;
        if (m_sweepDue) {
            transaction(false, [this] { removeOrphanImagesLocked(); });
            m_sweepDue = false;
            m_addsSinceSweep = 0;
        }
    } catch (const Error &) {
        m_sweepDue = true;
    }
}

void SharedClipboardStore::deleteItem(const QUuid &id)
{
    QMutexLocker locker(&m_lock);
    try {
        transaction(false, [&] {
            const qint64 before = m_known ? currentRevision() : -1;
            Statement removed = prepare("DELETE FROM clips WHERE id=? RETURNING fingerprint",
                                        {id.toString(QUuid::WithoutBraces).toUpper()});
            QList<QByteArray> prints;
            while (removed.step())
                prints << removed.blob(0);
            raiseRevision();
            if (!m_known || m_known->revision != before) {
                m_known.reset();
                return;
            }
            for (const QByteArray &print : std::as_const(prints))
                forgetKnownRow(print);
            m_known->revision = before + 1;
        });
    } catch (...) {
        m_known.reset();
        throw;
    }
    transaction(false, [this] { removeOrphanImagesLocked(); });
    sqlitelibrary::functions().sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SharedClipboardStore::touch(const QUuid &id, const QDateTime &now)
{
    QMutexLocker locker(&m_lock);
    try {
        transaction(false, [&] {
            const qint64 before = m_known ? currentRevision() : -1;
            const double modified = double(now.toMSecsSinceEpoch()) / 1000.0;
            const QString idText = id.toString(QUuid::WithoutBraces).toUpper();
            exec("UPDATE clips SET modified=? WHERE id=?", {modified, idText});
            if (sqlitelibrary::functions().sqlite3_changes(m_db) == 0)
                return;
            raiseRevision();
            if (!m_known || m_known->revision != before) {
                m_known.reset();
                return;
            }
            const QByteArray key = idText.toUtf8();
            const auto row = std::find_if(m_known->rows.cbegin(), m_known->rows.cend(),
                                          [&key](const KnownRow &r) { return r.id == key; });
            if (row == m_known->rows.cend()) {
                m_known.reset(); // an unreadable row moved: read again
                return;
            }
            KnownRow moved = *row;
            moved.modified = modified;
            placeKnownRow(std::move(moved));
            m_known->revision = before + 1;
        });
    } catch (...) {
        m_known.reset();
        throw;
    }
}

void SharedClipboardStore::deleteAll()
{
    QMutexLocker locker(&m_lock);
    m_known.reset();
    transaction(false, [this] {
        exec("DELETE FROM clips");
        raiseRevision();
    });
    transaction(false, [this] { removeOrphanImagesLocked(); });
    sqlitelibrary::functions().sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void SharedClipboardStore::removeOrphanImages()
{
    QMutexLocker locker(&m_lock);
    transaction(false, [this] { removeOrphanImagesLocked(); });
}

void SharedClipboardStore::removeOrphanImagesLocked()
{
    QDir images(imagesDirectory());
    if (!images.exists())
        throw Error(Error::Kind::File, QStringLiteral("No images folder"));
    const QStringList files = images.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (files.isEmpty())
        return; // no file to keep or remove: the rows need not be read
    QSet<QString> named;
    {
        Statement rows = prepare("SELECT payload FROM clips");
        while (rows.step()) {
            const auto item = ClipboardItem::fromPayload(rows.blob(0));
            if (!item)
                return; // it may name a file: delete nothing
            if (item->imageFileName)
                named.insert(*item->imageFileName);
        }
    }
    for (const QString &name : files)
        if (!named.contains(name))
            images.remove(name);
}

bool SharedClipboardStore::importLegacyHistory(const QString &folder, const QString &name)
{
    const QString historyFile = fileInFolder(folder, QStringLiteral("history.json"));
    if (!QFileInfo::exists(historyFile))
        return false;
    QMutexLocker locker(&m_lock);
    m_known.reset();
    bool imported = false;
    transaction(false, [&] {
        const QString marker = QStringLiteral("imported:") + name;
        if (readInteger("SELECT COUNT(*) FROM metadata WHERE key=?", {marker}) > 0)
            return;
        const regularfile::Read file = regularfile::read(historyFile, kMostImportedFileBytes);
        if (!file)
            throw Error(Error::Kind::File, file.reason);
        const auto items = ClipboardItem::listFromJson(*file.bytes);
        if (!items)
            throw Error(Error::Kind::File, QStringLiteral("%1 is not a clipboard history").arg(historyFile));
        const QString images = fileInFolder(folder, QStringLiteral("images"));
        for (const ClipboardItem &item : *items) {
            try {
                upsert(item, images, true);
            } catch (const Error &e) {
                if (e.kind != Error::Kind::InvalidImage)
                    throw;
            }
        }
        exec("INSERT INTO metadata VALUES (?, 1)", {marker});
        (void)keepNewestRows(); // the sweep below removes their images
        raiseRevision();
        imported = true;
    });
    if (imported)
        transaction(false, [this] { removeOrphanImagesLocked(); });
    return imported;
}

void SharedClipboardStore::checkpoint()
{
    QMutexLocker locker(&m_lock);
    sqlitelibrary::functions().sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}
