// Counting copies and pastes of the same text: what is counted, one record
// per folded text, days, pruning, hidden suggestions, a file that cannot be
// read, and secrets never written in clear.

#include "Holdwell/store/ClipboardUsageTracker.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
ClipboardItem copiedText(const QString &text)
{
    return ClipboardItem::text(text, QDateTime::currentDateTimeUtc());
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class ClipboardUsageTrackerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whatIsCounted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("counted");
        QTest::newRow("7 characters") << " abc   def " << false;
        QTest::newRow("8 characters") << "abcd efg" << true;
        QTest::newRow("240 characters") << QString(240, QLatin1Char('x')) << true;
        QTest::newRow("241 characters") << QString(241, QLatin1Char('x')) << false;
        QTest::newRow("card number") << "card 4111 1111 1111 1111" << false;
        QTest::newRow("digit run") << "account 123456789012" << false;
    }
    void whatIsCounted()
    {
        QFETCH(QString, text);
        QTemporaryDir dir;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        tracker.recordCopy(copiedText(text));
        QTEST(!tracker.records().isEmpty(), "counted");
        const qsizetype counted = tracker.records().size();
        tracker.recordCopy(ClipboardItem::image("png", clock.now()));
        tracker.recordCopy(ClipboardItem::file(QUrl("file:///home/u/long-file-name.txt"), clock.now()));
        QCOMPARE(tracker.records().size(), counted);
    }

    void oneRecordPerFoldedText()
    {
        QTemporaryDir dir;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        tracker.recordCopy(copiedText("Héllo   World"), QStringLiteral("Editor"));
        QVERIFY(!QFile::exists(tracker.usageFilePath())); // written 0.75 s after the last use
        clock.advance(24 * 3600 * 1000);
        tracker.recordPaste(copiedText("hello world"));
        tracker.recordCopy(copiedText("HELLO WORLD"));
        clock.advance(48 * 3600 * 1000);
        tracker.recordCopy(copiedText("hello world"));
        QCOMPARE(tracker.records().size(), 1);
        const ClipboardUsageRecord r = tracker.records().value("hello world");
        QCOMPARE(r.text, QStringLiteral("Héllo World"));
        QCOMPARE(r.copyCount, 3);
        QCOMPARE(r.pasteCount, 1);
        QCOMPARE(r.days, std::optional<int>(3));
        QCOMPARE(r.source, std::optional<QString>("Editor")); // a copy without a source keeps it
        clock.advance(750);
        ClipboardUsageTracker reloaded(clock, clock, dir.path());
        QCOMPARE(reloaded.records(), tracker.records());
        tracker.forget(copiedText("hello   WORLD"));
        QVERIFY(tracker.records().isEmpty());
    }

    // The history is read again after every copy: a record stays while some
    // item of it has its text (a secret's under its fingerprint), across
    // readings, also when an item keeps its id and its text changes.
    void recordsFollowTheHistoryAcrossReadings()
    {
        QTemporaryDir dir;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        ClipboardItem note = copiedText("Quarterly   Notes for Monday");
        const ClipboardItem secret = copiedText("password: hunter2hunter2");
        const ClipboardItem other = copiedText("the budget review draft");
        for (const ClipboardItem &item : {note, secret, other})
            tracker.recordCopy(item);
        QCOMPARE(tracker.records().size(), 3);
        const QString noteKey = ClipboardUsageTracker::usageKey(*note.textContent);
        QVERIFY(tracker.records().contains(noteKey));
        QList<QString> secretKeys;
        for (auto it = tracker.records().cbegin(); it != tracker.records().cend(); ++it)
            if (it.key().startsWith(QLatin1String("secret:")))
                secretKeys << it.key();
        QCOMPARE(secretKeys.size(), 1);

        for (int reading = 0; reading < 3; ++reading) {
            tracker.retainRecords({note, secret, other});
            QCOMPARE(tracker.records().size(), 3);
        }
        // The note's item now holds another text (same id): its record goes,
        // the others stay.
        note.textContent = QStringLiteral("a different text now");
        tracker.retainRecords({note, secret, other});
        QVERIFY(!tracker.records().contains(noteKey));
        QVERIFY(tracker.records().contains(secretKeys.first()));
        QCOMPARE(tracker.records().size(), 2);
        // The secret's item leaves the history: its record and clear text go.
        tracker.retainRecords({note, other});
        QVERIFY(!tracker.records().contains(secretKeys.first()));
        QVERIFY(!tracker.clearText(secretKeys.first()));
        QCOMPARE(tracker.records().size(), 1);
        // A text counted again after its item left is kept by the next reading.
        const ClipboardItem again = copiedText("Quarterly Notes for Monday");
        tracker.recordCopy(again);
        tracker.retainRecords({again, note, other});
        QVERIFY(tracker.records().contains(noteKey));
        // Two items filed under one key: the record stays while either is
        // in the history, and goes with the last of them.
        const ClipboardItem spaced = copiedText("Quarterly  Notes for  Monday");
        QCOMPARE(ClipboardUsageTracker::usageKey(*spaced.textContent), noteKey);
        tracker.retainRecords({again, spaced, note, other});
        tracker.retainRecords({spaced, note, other});
        QVERIFY(tracker.records().contains(noteKey));
        tracker.retainRecords({note, other});
        QVERIFY(!tracker.records().contains(noteKey));
        // A text counted whose item is in no reading (set aside by the store)
        // is dropped by the next one.
        tracker.recordCopy(copiedText("never stored in the history"));
        QCOMPARE(tracker.records().size(), 2);
        tracker.retainRecords({note, other});
        QCOMPARE(tracker.records().size(), 1);
    }

    void leastUsedThenOldestArePruned()
    {
        QTemporaryDir dir;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        for (int i = 0; i < 800; ++i) {
            const ClipboardItem item = copiedText(QStringLiteral("text number %1").arg(i));
            tracker.recordCopy(item);
            if (i != 5)
                tracker.recordPaste(item);
            clock.advance(1000);
        }
        tracker.recordCopy(copiedText("the newest text"));
        QCOMPARE(tracker.records().size(), 800);
        QVERIFY(!tracker.records().contains("text number 5"));
        tracker.recordCopy(copiedText("one more text"));
        QVERIFY(!tracker.records().contains("the newest text") || !tracker.records().contains("one more text"));
    }

    void hiddenSuggestionsAreFingerprints()
    {
        QTemporaryDir dir;
        ManualClock clock;
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        tracker.hideSuggestion("HTTPS://www.Menu//");
        tracker.hideSuggestion("menu");
        QCOMPARE(tracker.hiddenFingerprints().size(), 1);
        QVERIFY(tracker.isHidden("http://menu/"));
        QVERIFY(!fileBytes(tracker.hiddenFilePath()).contains("menu"));
        QStringList many;
        for (int i = 0; i < 2005; ++i)
            many << QString::number(i);
        tracker.hideSuggestions(many);
        ClipboardUsageTracker reloaded(clock, clock, dir.path());
        QCOMPARE(reloaded.hiddenFingerprints().size(), 2000);
        QVERIFY(reloaded.isHidden("2004"));
        QVERIFY(!reloaded.isHidden("menu"));
    }

    // One bad record: nothing is loaded, and the file is kept aside rather
    // than replaced by the next save.
    void unreadableFileIsKeptAside()
    {
        QTemporaryDir dir;
        ManualClock clock;
        const QByteArray bad = R"({"a b c d e f":{"text":"a b c d e f","copyCount":1,"pasteCount":0}})";
        QFile f(dir.path() + "/clipboard-usage.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        QVERIFY(tracker.records().isEmpty());
        tracker.recordCopy(copiedText("something new"));
        clock.advance(750);
        const QStringList aside = QDir(dir.path()).entryList({"clipboard-usage.json.unreadable-*"});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(dir.path() + "/" + aside.first()), bad);
    }

    // A secret is counted, but only its masked text reaches the file.
    void secretsAreNotWrittenInClear()
    {
        QTemporaryDir dir;
        ManualClock clock;
        const QString token = QStringLiteral("ghp_") + QString(36, QLatin1Char('A'));
        ClipboardUsageTracker tracker(clock, clock, dir.path());
        tracker.recordCopy(copiedText(token), QStringLiteral("Terminal"));
        tracker.recordPaste(copiedText(token));
        clock.advance(750);
        QCOMPARE(tracker.records().size(), 1);
        const QString key = tracker.records().keys().first();
        QVERIFY(key.startsWith("secret:"));
        QCOMPARE(tracker.records().value(key).uses(), 2);
        QCOMPARE(tracker.clearText(key), std::optional<QString>(token));
        const QByteArray file = fileBytes(tracker.usageFilePath());
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains(token.toUtf8()));
        QVERIFY(!file.contains(token.left(12).toUtf8()));
    }
};

VANTORIX_TEST(ClipboardUsageTrackerTest)
#include "tst_ClipboardUsageTracker.moc"
