// The shared clipboard store in a folder of its own: fingerprints, one row per
// content, the 1000-row limit and its image files, the refused newer format,
// the one-time legacy import, file modes, and a deleted text gone from every
// file of the folder; the rows kept in memory after this store's own writes
// against a fresh reading, and other writers' changes still seen.

#include "Holdwell/store/SharedClipboardStore.h"

#include "support/FileMode.h"
#include "support/TestRunner.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {
const QDateTime kStart(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);

ClipboardItem textAt(const QString &text, int second)
{
    return ClipboardItem::text(text, kStart.addSecs(second));
}

bool folderHolds(const QString &folder, const QByteArray &needle)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            return true;
    }
    return false;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void execRaw(const QString &db, const char *sql)
{
    sqlite3 *h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &h), SQLITE_OK);
    QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

// What a reading gives, comparable as a whole: each item's payload in order.
QList<QByteArray> payloads(const SharedClipboardStore::Snapshot &snap)
{
    QList<QByteArray> out;
    for (const ClipboardItem &item : snap.items)
        out << item.toPayload();
    return out;
}

// The rows as a fresh connection reads them from the file.
SharedClipboardStore::Snapshot freshReading(const QString &folder)
{
    SharedClipboardStore other(folder);
    return other.snapshot(2000);
}
} // namespace

class SharedClipboardStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fingerprintIsTheKindFollowedByTheContent()
    {
        QCOMPARE(SharedClipboardStore::fingerprint(ClipboardContentType::Text, "hello"),
                 QString::fromLatin1(QCryptographicHash::hash("texthello", QCryptographicHash::Sha256).toHex()));
        QVERIFY(SharedClipboardStore::fingerprint(ClipboardContentType::Text, "file:///a")
                != SharedClipboardStore::fingerprint(ClipboardContentType::FileURL, "file:///a"));
    }

    void sameContentKeepsOneRowAndItsId()
    {
        QTemporaryDir dir;
        SharedClipboardStore store(dir.path() + "/h");
        const ClipboardItem first = textAt("hello", 0);
        store.add(first);
        store.add(textAt("other", 1));
        store.add(textAt("hello", 2));
        const auto snap = store.snapshot(10);
        QCOMPARE(snap.revision, 3);
        QCOMPARE(snap.items.size(), 2);
        QCOMPARE(snap.items.first().id, first.id);
        QCOMPARE(snap.items.first().timestamp, kStart.addSecs(2));
        QCOMPARE(store.snapshot(0).items.size(), 1);
        // Touching an unknown id changes nothing; deleting one still counts.
        store.touch(QUuid::createUuid(), kStart.addSecs(9));
        QCOMPARE(store.revision(), 3);
        store.deleteItem(QUuid::createUuid());
        QCOMPARE(store.revision(), 4);
    }

    void imagesAreStoredOnceAndPrivately()
    {
        QTemporaryDir dir;
        SharedClipboardStore store(dir.path() + "/h");
        store.add(ClipboardItem::image("IMG", kStart));
        store.add(ClipboardItem::image("IMG", kStart.addSecs(1)));
        const QString name = SharedClipboardStore::fingerprint(ClipboardContentType::Image, "IMG") + ".png";
        QCOMPARE(QDir(store.imagesDirectory()).entryList(QDir::Files), QStringList{name});
        QCOMPARE(testsupport::fileMode(store.imagesDirectory() + "/" + name), 0600);
        const auto snap = store.snapshot(10);
        QCOMPARE(snap.items.size(), 1);
        QCOMPARE(snap.items.first().imageFileName, std::optional<QString>(name));
        QVERIFY(!snap.items.first().imageData);
        for (const QString &bad :
             {QStringLiteral("../x"), QStringLiteral("sub/x.png"), QStringLiteral("missing.png")}) {
            ClipboardItem item = ClipboardItem::image("X", kStart);
            item.imageData.reset();
            item.imageFileName = bad;
            try {
                store.add(item);
                QFAIL(qPrintable("stored: " + bad));
            } catch (const SharedClipboardStore::Error &e) {
                QCOMPARE(e.kind, SharedClipboardStore::Error::Kind::InvalidImage);
            }
        }
        QCOMPARE(store.revision(), 2);
        QCOMPARE(testsupport::fileMode(dir.path() + "/h"), 0700);
        for (const char *file : {"shared-history.sqlite", "shared-history.sqlite-wal", "shared-history.sqlite-shm"})
            QCOMPARE(testsupport::fileMode(dir.path() + "/h/" + file), 0600);
    }

    // The 1001st row pushes out the oldest, and its image file goes with it.
    void thousandRowsAtMost()
    {
        QTemporaryDir dir;
        SharedClipboardStore store(dir.path() + "/h");
        store.add(ClipboardItem::image("OLDEST", kStart));
        for (int i = 1; i < 1000; ++i)
            store.add(textAt(QString::number(i), i));
        QCOMPARE(QDir(store.imagesDirectory()).entryList(QDir::Files).size(), 1);
        store.add(textAt("newest", 5000));
        const auto snap = store.snapshot(2000);
        QCOMPARE(snap.items.size(), 1000);
        QCOMPARE(snap.items.first().textContent, std::optional<QString>("newest"));
        QCOMPARE(snap.items.last().textContent, std::optional<QString>("1"));
        QVERIFY(QDir(store.imagesDirectory()).entryList(QDir::Files).isEmpty());
    }

    // An image file no row names (left by a failed add, or by the other
    // application) is swept within the next kSweepEveryAdds adds.
    void strayImagesAreSwept()
    {
        QTemporaryDir dir;
        SharedClipboardStore store(dir.path() + "/h");
        store.add(textAt("first", 0));
        const QString stray = store.imagesDirectory() + "/stray.png";
        writeFile(stray, "S");
        for (int i = 1; i <= SharedClipboardStore::kSweepEveryAdds; ++i)
            store.add(textAt(QString::number(i), i));
        QVERIFY(!QFile::exists(stray));
        QCOMPARE(store.snapshot(2000).items.size(), SharedClipboardStore::kSweepEveryAdds + 1);
    }

    void newerFormatIsRefusedUntouched()
    {
        QTemporaryDir dir;
        const QString db = dir.path() + "/shared-history.sqlite";
        execRaw(db, "CREATE TABLE t(x); PRAGMA user_version=2;");
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        try {
            SharedClipboardStore store(dir.path());
            QFAIL("opened");
        } catch (const SharedClipboardStore::Error &e) {
            QCOMPARE(e.kind, SharedClipboardStore::Error::Kind::NewerProtocol);
        }
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!QFile::exists(db + "-wal"));
    }

    // A row another writer spoilt hides nothing else, and makes the image
    // cleanup delete nothing (it may name a file).
    void unreadableRowIsSkipped()
    {
        QTemporaryDir dir;
        {
            SharedClipboardStore store(dir.path());
            store.add(ClipboardItem::image("KEEP", kStart));
            store.add(textAt("fine", 1));
        }
        execRaw(dir.path() + "/shared-history.sqlite", "INSERT INTO clips VALUES ('ff', 'BAD', 99999999999, x'7b7b')");
        SharedClipboardStore store(dir.path());
        writeFile(dir.path() + "/images/stray.png", "S");
        const auto snap = store.snapshot(10);
        QCOMPARE(snap.items.size(), 2);
        QCOMPARE(snap.unreadable, 1);
        store.removeOrphanImages();
        QVERIFY(QFile::exists(dir.path() + "/images/stray.png"));
    }

    void legacyHistoryIsImportedOnceKeepingNewerRows()
    {
        QTemporaryDir dir;
        const QString legacy = dir.path() + "/Fennick";
        ClipboardItem older = textAt("shared", 0);
        ClipboardItem image = ClipboardItem::image("LEGACY", kStart.addSecs(3));
        image.imageData.reset();
        image.imageFileName = "pic.png";
        ClipboardItem missing = ClipboardItem::image("GONE", kStart.addSecs(4));
        missing.imageData.reset();
        missing.imageFileName = "gone.png";
        writeFile(legacy + "/images/pic.png", "LEGACY");
        writeFile(legacy + "/history.json",
                  ClipboardItem::listToJson({older, image, missing, textAt("only legacy", 2)}));
        SharedClipboardStore store(dir.path() + "/h");
        const ClipboardItem newer = textAt("shared", 10);
        store.add(newer);
        QVERIFY(store.importLegacyHistory(legacy, "fennick"));
        auto snap = store.snapshot(10);
        QCOMPARE(snap.items.size(), 3);
        QCOMPARE(snap.items.first().id, newer.id);
        QCOMPARE(snap.items.first().timestamp, newer.timestamp);
        QVERIFY(QFile::exists(store.imagesDirectory() + "/"
                              + SharedClipboardStore::fingerprint(ClipboardContentType::Image, "LEGACY") + ".png"));
        QVERIFY(QFile::exists(legacy + "/images/pic.png")); // the source is only read
        writeFile(legacy + "/history.json", ClipboardItem::listToJson({textAt("later", 20)}));
        QVERIFY(!store.importLegacyHistory(legacy, "fennick"));
        QCOMPARE(store.snapshot(10).items.size(), 3);
    }

    // After a deletion the text is in no file of the folder, log included.
    void deletedTextLeavesNoTrace()
    {
        QTemporaryDir dir;
        const QByteArray secret = "ghp_SecretTokenValue1234567890abcdefXYZ";
        SharedClipboardStore store(dir.path());
        store.add(textAt("kept line", 0));
        const ClipboardItem item = textAt(QString::fromLatin1(secret), 1);
        store.add(item);
        QVERIFY(folderHolds(dir.path(), secret));
        store.deleteItem(item.id);
        QVERIFY(!folderHolds(dir.path(), secret));
        QVERIFY(folderHolds(dir.path(), "kept line"));
        store.deleteAll();
        QVERIFY(!folderHolds(dir.path(), "kept line"));
    }

    // After each of this store's own changes the history it answers (kept in
    // memory, not read again) is the one a fresh connection reads from the
    // file: the order by time then id, the same content moved to its new
    // time, an older time placed below newer rows, touches, deletes, the
    // oldest row trimmed at 1,000, and a row another writer spoilt.
    void ownChangesGiveWhatTheFileHolds()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/h";
        SharedClipboardStore store(folder);
        const auto agrees = [&](const char *step) {
            const auto ours = store.snapshot(SharedClipboardStore::kMaxRows);
            const auto fresh = freshReading(folder);
            if (ours.revision != fresh.revision || payloads(ours) != payloads(fresh)
                || ours.unreadable != fresh.unreadable)
                qWarning("after %s: %lld rows at revision %lld (%d unreadable), the file %lld at %lld (%d)", step,
                         qint64(ours.items.size()), ours.revision, ours.unreadable, qint64(fresh.items.size()),
                         fresh.revision, fresh.unreadable);
            return ours.revision == fresh.revision && payloads(ours) == payloads(fresh)
                && ours.unreadable == fresh.unreadable;
        };
        QVERIFY(agrees("opening"));
        const ClipboardItem a = textAt("a", 10);
        store.add(a);
        store.add(textAt("b", 20));
        QVERIFY(agrees("two adds"));
        store.add(textAt("older", 5)); // below both
        store.add(textAt("same time", 20)); // beside "b", by id
        QVERIFY(agrees("an older and an equal time"));
        store.add(textAt("a", 30)); // the same content: moves up, keeps its id
        QVERIFY(agrees("the same content again"));
        QCOMPARE(store.snapshot(10).items.first().id, a.id);
        store.touch(a.id, kStart.addSecs(1));
        QVERIFY(agrees("a touch down"));
        store.touch(QUuid::createUuid(), kStart.addSecs(50));
        QVERIFY(agrees("a touch of no row"));
        store.deleteItem(a.id);
        QVERIFY(agrees("a delete"));
        store.add(ClipboardItem::image("IMG", kStart.addSecs(40)));
        QVERIFY(agrees("an image"));
        // Another writer's spoilt row, then our own writes beside it.
        execRaw(store.databasePath(),
                "INSERT INTO clips VALUES ('ff', 'BAD', 0.5, x'7b7b'); "
                "UPDATE metadata SET value=value+1 WHERE key='revision'");
        QVERIFY(agrees("another writer's spoilt row"));
        for (int i = 0; i < 1000; ++i)
            store.add(textAt(QString::number(i), 100 + i));
        QVERIFY(agrees("a thousand adds, the oldest trimmed"));
        QCOMPARE(store.snapshot(2000).items.size(), 1000);
        store.deleteAll();
        QVERIFY(agrees("clearing"));
        store.add(textAt("after", 5000));
        QVERIFY(agrees("an add after clearing"));
    }

    // Another writer's add, touch or delete, between this store's reading and
    // its next write, is in the next reading: nothing of it is covered by
    // the rows this store keeps.
    void otherWritersChangesAreSeen()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + "/h";
        SharedClipboardStore store(folder);
        SharedClipboardStore other(folder);
        const ClipboardItem mine = textAt("mine", 1);
        store.add(mine);
        QCOMPARE(store.snapshot(10).items.size(), 1);
        const ClipboardItem theirs = textAt("theirs", 2);
        other.add(theirs);
        store.add(textAt("mine again", 3));
        QCOMPARE(payloads(store.snapshot(10)), payloads(other.snapshot(10)));
        QCOMPARE(store.snapshot(10).items.size(), 3);
        other.touch(mine.id, kStart.addSecs(9));
        QCOMPARE(store.snapshot(10).items.first().id, mine.id);
        other.deleteItem(theirs.id);
        store.touch(mine.id, kStart.addSecs(10));
        QCOMPARE(payloads(store.snapshot(10)), payloads(freshReading(folder)));
        QCOMPARE(store.snapshot(10).items.size(), 2);
        // A change of a row's payload by hand, the revision raised as every writer does.
        execRaw(store.databasePath(),
                "UPDATE clips SET payload=x'7b7b' WHERE id=(SELECT id FROM clips "
                "ORDER BY modified ASC LIMIT 1); "
                "UPDATE metadata SET value=value+1 WHERE key='revision'");
        const auto afterHand = store.snapshot(10);
        QCOMPARE(afterHand.items.size(), 1);
        QCOMPARE(afterHand.unreadable, 1);
    }
};

VANTORIX_TEST(SharedClipboardStoreTest)
#include "tst_SharedClipboardStore.moc"
