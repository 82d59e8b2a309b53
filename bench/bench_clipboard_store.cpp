// The clipboard history's costs against same-run floors:
//   filter   one search keystroke over 100,000 texts of 250 characters, as the
//            history panel filters (texts folded once), against memmem over
//            the same texts folded once in UTF-8;
//   add      adds to the shared store against a bare prepared INSERT +
//            COMMIT with the same pragmas on the same kind of file (the fsync
//            floor), in 20 alternating rounds of 50 each (the median of the
//            rounds' ratios), and the sibling's rate (Python's sqlite3) beside it;
//   tick     the unchanged refresh (revision and companion read) against a
//            bare prepared revision read;
//   snapshot the newest 1000 rows, and the file's size;
//   two      two processes adding 1000 each at once against one writer, and
//            whether any revision was lost.
//
//   bench_clipboard_store [peer script=tests/Holdwell/store/fennick_peer.py]

#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/SharedClipboardStore.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

QString randomText(QRandomGenerator &random, int length)
{
    static const char *words[] = {"meeting",   "invoice", "project", "alpha",  "deploy", "release", "budget",
                                  "Quarterly", "review",  "draft",   "client", "notes",  "zebra",   "Kettle"};
    QString text;
    while (text.size() < length) {
        text += QString::fromLatin1(words[random.bounded(int(std::size(words)))]);
        text += QLatin1Char(' ');
    }
    return text.left(length);
}

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void benchFilter()
{
    QRandomGenerator random(7);
    QList<ClipboardItem> items;
    QList<QByteArray> folded;
    std::vector<std::string> foldedUtf8;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 100000; ++i) {
        items << ClipboardItem::text(randomText(random, 250), now, std::nullopt);
        folded << ClipboardManager::foldedSearchText(items.back().searchText());
        foldedUtf8.push_back(folded.back().toStdString());
    }
    for (const char *query : {"k", "qua", "zebra kettle", "nothing like this"}) {
        const QByteArray needle = ClipboardManager::foldedSearchText(QString::fromLatin1(query));
        double ours = 1e9, floor = 1e9;
        qsizetype found = 0;
        size_t floorFound = 0;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            found = FilteredClipboardItems(items, ClipboardManager::matchingPositions(folded, needle)).size();
            ours = std::min(ours, msSince(t));
            t.restart();
            const std::string n = needle.toStdString();
            std::vector<size_t> hits;
            for (size_t i = 0; i < foldedUtf8.size(); ++i)
                if (memmem(foldedUtf8[i].data(), foldedUtf8[i].size(), n.data(), n.size()))
                    hits.push_back(i);
            floorFound = hits.size();
            floor = std::min(floor, msSince(t));
        }
        std::printf("filter \"%s\": %lld found, %.2f ms; memmem %zu found, %.2f ms; ratio %.2f\n", query,
                    qlonglong(found), ours, floorFound, floor, ours / floor);
    }
}

sqlite3 *openBare(const QString &path)
{
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA secure_delete=ON;", nullptr, nullptr,
                 nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE IF NOT EXISTS clips (fingerprint TEXT PRIMARY KEY, id TEXT NOT NULL UNIQUE, "
                 "modified REAL NOT NULL, payload BLOB NOT NULL);"
                 "CREATE TABLE IF NOT EXISTS metadata (key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT OR IGNORE INTO metadata VALUES ('revision', 0);",
                 nullptr, nullptr, nullptr);
    return db;
}

// The floor's writer kept open: one prepared insert per transaction.
class BareWriter {
public:
    explicit BareWriter(const QString &path) : m_db(openBare(path))
    {
        sqlite3_prepare_v2(m_db, "INSERT INTO clips VALUES (?, ?, ?, ?)", -1, &m_insert, nullptr);
    }
    ~BareWriter()
    {
        sqlite3_finalize(m_insert);
        sqlite3_close(m_db);
    }
    double seconds(int count)
    {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i, ++m_next) {
            sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const std::string fp = "fp" + std::to_string(m_next), id = "id" + std::to_string(m_next),
                              payload = "{\"textContent\":\"copied text number " + std::to_string(m_next) + "\"}";
            sqlite3_reset(m_insert);
            sqlite3_bind_text(m_insert, 1, fp.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(m_insert, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(m_insert, 3, double(m_next));
            sqlite3_bind_blob(m_insert, 4, payload.data(), int(payload.size()), SQLITE_TRANSIENT);
            sqlite3_step(m_insert);
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
        }
        return msSince(t) / 1000.0;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_insert = nullptr;
    int m_next = 0;
};

double addsPerSecond(SharedClipboardStore &store, int count, const QString &prefix)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        store.add(ClipboardItem::text(prefix + QString::number(i), QDateTime::currentDateTimeUtc(), std::nullopt));
    return count / (msSince(t) / 1000.0);
}

void benchStore(const QString &peerScript)
{
    QTemporaryDir dir;
    const int n = 1000;
    double ours = 0;
    {
        SharedClipboardStore store(dir.path() + "/ours");
        ours = addsPerSecond(store, n, QStringLiteral("copied text number "));
        QElapsedTimer t;
        double tick = 1e9, bareRead = 1e9;
        for (int round = 0; round < 5; ++round) {
            t.start();
            for (int i = 0; i < 1000; ++i)
                store.probe(QStringLiteral("fennick"));
            tick = std::min(tick, msSince(t));
        }
        sqlite3 *db = nullptr;
        sqlite3_open((store.databasePath()).toUtf8().constData(), &db);
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM metadata WHERE key='revision'", -1, &st, nullptr);
        for (int round = 0; round < 5; ++round) {
            t.start();
            for (int i = 0; i < 1000; ++i) {
                sqlite3_reset(st);
                sqlite3_step(st);
                sqlite3_column_int64(st, 0);
            }
            bareRead = std::min(bareRead, msSince(t));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        std::printf("tick unchanged: %.1f µs; bare revision read %.1f µs; ratio %.2f\n", tick, bareRead,
                    tick / bareRead);
        // The first snapshot decodes every row; later ones (the re-read after
        // each copy) decode only rows they have not seen.
        double first = 0, snap = 1e9;
        for (int round = 0; round < 6; ++round) {
            t.start();
            const auto s = store.snapshot(1000);
            if (round == 0)
                first = msSince(t);
            else
                snap = std::min(snap, msSince(t));
            if (s.items.size() != n)
                std::printf("snapshot gave %lld rows\n", qlonglong(s.items.size()));
        }
        store.checkpoint();
        std::printf("snapshot(1000): first %.2f ms, again %.2f ms; file %lld bytes\n", first, snap,
                    qlonglong(QFileInfo(store.databasePath()).size()));
    }
    // The load of a shared machine moves the disk's fsync time within
    // seconds: short rounds of 50 adds alternate between the bare writer and
    // the store, 20 of each, and each round of the store is compared with the
    // bare round just before it; the median of those ratios is the cost.
    std::vector<double> ratios;
    double bareSeconds = 0, ourSeconds = 0;
    {
        BareWriter bareWriter(dir.path() + "/bare-rounds.sqlite");
        SharedClipboardStore store(dir.path() + "/ours-rounds");
        for (int round = 0; round < 20; ++round) {
            const double b = bareWriter.seconds(50);
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 50; ++i)
                store.add(ClipboardItem::text(QStringLiteral("copied text number %1").arg(round * 50 + i),
                                              QDateTime::currentDateTimeUtc(), std::nullopt));
            const double o = msSince(t) / 1000.0;
            bareSeconds += b;
            ourSeconds += o;
            ratios.push_back(o / b);
        }
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = (ratios[9] + ratios[10]) / 2;
    double bare = 1000 / bareSeconds;
    ours = 1000 / ourSeconds;
    QElapsedTimer t;

    double python = 0;
    if (QFileInfo::exists(peerScript)) {
        QProcess peer;
        t.restart();
        peer.start(QStringLiteral("python3"),
                   {peerScript, dir.path() + "/peer", "addmany", QString::number(n), "peer"});
        peer.waitForFinished(600000);
        python = n / (msSince(t) / 1000.0);
    }
    std::printf("add: %.0f/s; bare insert %.0f/s; cost ratio %.2f overall, %.2f median of rounds (%.2f-%.2f); "
                "sibling (Python) %.0f/s\n",
                ours, bare, bare / ours, median, ratios.front(), ratios.back(), python);
}

void benchTwoWriters()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/two";
    const int n = 1000;
    qint64 start = 0;
    double one = 0;
    {
        // A full history first, so that both runs trim a row on every add.
        SharedClipboardStore store(folder);
        addsPerSecond(store, n, QStringLiteral("earlier copy "));
        start = store.revision();
        one = addsPerSecond(store, n, QStringLiteral("first writer "));
    }
    qint64 afterOne = 0;
    {
        SharedClipboardStore store(folder);
        afterOne = store.revision();
    }
    QElapsedTimer t;
    t.start();
    const pid_t child = fork();
    if (child == 0) {
        try {
            SharedClipboardStore store(folder);
            addsPerSecond(store, n, QStringLiteral("child "));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "second writer failed after %.0f ms: %s\n", msSince(t), e.what());
            _exit(1);
        }
        _exit(0);
    }
    try {
        SharedClipboardStore store(folder);
        addsPerSecond(store, n, QStringLiteral("parent "));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "first writer failed after %.0f ms: %s\n", msSince(t), e.what());
    }
    int status = 0;
    waitpid(child, &status, 0);
    const double both = 2 * n / (msSince(t) / 1000.0);
    SharedClipboardStore store(folder);
    const qint64 raised = store.revision() - afterOne;
    std::printf("two writers: %.0f/s together; one writer %.0f/s; ratio %.2f; revisions %lld of %lld (one writer "
                "raised %lld)\n",
                both, one, both / one, qlonglong(raised), qlonglong(2 * (afterOne - start)),
                qlonglong(afterOne - start));
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    QCoreApplication app(argc, argv);
    const QString peer = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QStringLiteral(VANTORIX_SOURCE_DIR "/tests/Holdwell/store/fennick_peer.py");
    benchFilter();
    benchStore(peer);
    benchTwoWriters();
    return 0;
}
