// A dictation of the service as the pages show it: items without a transcript
// dropped, the three date forms read (anything else is now), words counted at
// spaces only, the duration's text (no part past what an int64 holds),
// application names cleaned of invisible characters and "unknown", the facts
// line with its device part (none for this computer's own platform), the
// device filter's stored values, and the sentence of a failed load.

#include "home/TranscriptionHistoryItem.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include "api/APIError.h"

#include <QTest>

Q_DECLARE_METATYPE(HistoryDevice)

namespace {

const QDateTime kNow(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

TranscriptionHistoryItemResponse response(std::optional<QString> result = QStringLiteral("hello"))
{
    TranscriptionHistoryItemResponse r;
    r.id = QStringLiteral("t1");
    r.result = result;
    r.status = QStringLiteral("completed");
    r.created_at = QStringLiteral("2025-03-04T10:20:30Z");
    return r;
}

} // namespace

class TranscriptionHistoryItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void itemsWithoutTranscriptAreDropped()
    {
        TranscriptionHistoryItemResponse none = response(std::nullopt);
        none.id = QStringLiteral("a");
        TranscriptionHistoryItemResponse empty = response(QString());
        empty.id = QStringLiteral("b");
        TranscriptionHistoryItemResponse blanks = response(QStringLiteral("   "));
        blanks.id = QStringLiteral("c");
        TranscriptionHistoryItemResponse kept = response(QStringLiteral("kept"));
        kept.id = QStringLiteral("d");
        const QList<TranscriptionHistoryItem> items = TranscriptionHistoryItem::fromResponses(
            {none, blanks, empty, kept}, kNow);
        QCOMPARE(items.size(), 2);
        QCOMPARE(items.at(0).id, QStringLiteral("c")); // blanks are a transcript; the order stays
        QCOMPARE(items.at(1).id, QStringLiteral("d"));
    }

    void datesAreRead_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("fraction") << "2025-03-04T10:20:30.123Z"
                                  << QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30, 123), Qt::UTC);
        QTest::newRow("whole seconds") << "2025-03-04T10:20:30Z"
                                       << QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("offset") << "2025-03-04T10:20:30+01:00"
                                << QDateTime(QDate(2025, 3, 4), QTime(9, 20, 30), Qt::UTC);
        QTest::newRow("junk is now") << "yesterday" << kNow;
        QTest::newRow("no zone is now") << "2025-03-04T10:20:30" << kNow;
        QTest::newRow("date alone is now") << "2025-03-04" << kNow;
        QTest::newRow("empty is now") << "" << kNow;
    }
    void datesAreRead()
    {
        QFETCH(QString, createdAt);
        QFETCH(QDateTime, expected);
        TranscriptionHistoryItemResponse r = response();
        r.created_at = createdAt;
        const auto item = TranscriptionHistoryItem::fromResponse(r, kNow);
        QVERIFY(item);
        QCOMPARE(item->timestamp.toUTC(), expected.toUTC());
    }

    void wordsAreCountedAtSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("given");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("line break joins") << "one two\nthree" << std::optional<qint64>() << qint64(2);
        QTest::newRow("double and trailing spaces") << "one  two " << std::optional<qint64>() << qint64(2);
        QTest::newRow("tab joins") << "one\ttwo" << std::optional<qint64>() << qint64(1);
        QTest::newRow("the service's count wins") << "one two" << std::optional<qint64>(9) << qint64(9);
    }
    void wordsAreCountedAtSpaces()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, given);
        QFETCH(qint64, expected);
        TranscriptionHistoryItemResponse r = response(text);
        r.word_count = given;
        QCOMPARE(TranscriptionHistoryItem::fromResponse(r, kNow)->wordCount, expected);
    }

    void applicationNamesAreCleaned_data()
    {
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("unknown in capitals with blanks")
            << std::optional<QString>(" UNKNOWN ") << std::optional<QString>();
        QTest::newRow("unknown") << std::optional<QString>("unknown") << std::optional<QString>();
        QTest::newRow("zero-width only") << std::optional<QString>(QStringLiteral("\u200B\u200D\uFEFF"))
                                         << std::optional<QString>();
        QTest::newRow("name and a zero-width space")
            << std::optional<QString>(QStringLiteral("Notes\u200B")) << std::optional<QString>("Notes");
        QTest::newRow("line breaks around") << std::optional<QString>("\n Slack \t") << std::optional<QString>("Slack");
        QTest::newRow("unknown behind a direction mark")
            << std::optional<QString>(QStringLiteral("\u200Eunknown")) << std::optional<QString>();
    }
    void applicationNamesAreCleaned()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(std::optional<QString>, expected);
        TranscriptionHistoryItemResponse r = response();
        r.active_app = raw;
        QCOMPARE(TranscriptionHistoryItem::fromResponse(r, kNow)->app, expected);
    }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("59.9") << 59.9 << std::optional<QString>("59s");
        QTest::newRow("60") << 60.0 << std::optional<QString>("1m 0s");
        QTest::newRow("125.7") << 125.7 << std::optional<QString>("2m 5s");
        QTest::newRow("0.4") << 0.4 << std::optional<QString>("0s");
        QTest::newRow("beyond int64") << 1e300 << std::optional<QString>();
        QTest::newRow("just past int64") << 9223372036854775808.0 << std::optional<QString>();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << std::optional<QString>();
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(std::optional<QString>, expected);
        TranscriptionHistoryItem item;
        item.duration = seconds;
        QCOMPARE(item.durationText(), expected);
    }

    void factsLine_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<double>("duration");
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<std::optional<QString>>("platform");
        QTest::addColumn<QString>("expected");
        const auto none = std::optional<QString>();
        QTest::newRow("one word, nothing else") << qint64(1) << 0.0 << none << none << "1 word";
        QTest::newRow("everything") << qint64(125) << 75.9 << std::optional<QString>("Notes")
                                    << std::optional<QString>("android")
                                    << "125 words \u00B7 1m 15s \u00B7 Notes \u00B7 Phone";
        QTest::newRow("grouping") << qint64(1234) << 0.0 << none << none << "1,234 words";
        QTest::newRow("0.4 s") << qint64(2) << 0.4 << none << none << "2 words \u00B7 0s";
        QTest::newRow("windows") << qint64(2) << 0.0 << none << std::optional<QString>("windows")
                                 << "2 words \u00B7 Windows";
        QTest::newRow("this computer shows no device")
            << qint64(2) << 0.0 << none << std::optional<QString>("linux") << "2 words";
        QTest::newRow("another computer")
            << qint64(2) << 0.0 << none << std::optional<QString>("mac") << "2 words \u00B7 Mac";
        QTest::newRow("capital Android is no device")
            << qint64(2) << 0.0 << none << std::optional<QString>("Android") << "2 words";
        QTest::newRow("empty platform") << qint64(2) << 0.0 << none << std::optional<QString>("") << "2 words";
        QTest::newRow("beyond int64: no duration") << qint64(2) << 1e300 << none << none << "2 words";
    }
    void factsLine()
    {
        QFETCH(qint64, words);
        QFETCH(double, duration);
        QFETCH(std::optional<QString>, app);
        QFETCH(std::optional<QString>, platform);
        QFETCH(QString, expected);
        TranscriptionHistoryItem item;
        item.wordCount = words;
        item.duration = duration;
        item.app = app;
        item.platform = platform;
        QCOMPARE(item.metaLine(), expected);
    }

    void storedDevices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<HistoryDevice>("expected");
        QTest::addColumn<std::optional<QString>>("platform");
        QTest::newRow("empty") << "" << HistoryDevice::All << std::optional<QString>();
        QTest::newRow("unknown") << "tablet" << HistoryDevice::All << std::optional<QString>();
        QTest::newRow("capitals are no device") << "Android" << HistoryDevice::All << std::optional<QString>();
        QTest::newRow("android") << "android" << HistoryDevice::Android << std::optional<QString>("android");
        QTest::newRow("linux") << "linux" << HistoryDevice::Linux << std::optional<QString>("linux");
    }
    void storedDevices()
    {
        QFETCH(QString, stored);
        QFETCH(HistoryDevice, expected);
        QFETCH(std::optional<QString>, platform);
        QCOMPARE(historydevice::fromStored(stored), expected);
        QCOMPARE(historydevice::platformValue(expected), platform);
        QCOMPARE(historydevice::fromRawValue(historydevice::rawValue(expected)),
                 std::optional<HistoryDevice>(expected));
    }

    void loadFailuresReadAsOneSentence_data()
    {
        QTest::addColumn<int>("kind"); // 0: no sign-in, otherwise an HTTP status
        QTest::addColumn<QString>("expected");
        QTest::newRow("signed out") << 0 << "Please sign in to see your history.";
        QTest::newRow("401") << 401 << "Session expired. Please sign in again.";
        QTest::newRow("403") << 403 << "Access denied. Please reconnect your account.";
        QTest::newRow("500") << 500 << APIError::httpError(500).description();
    }
    void loadFailuresReadAsOneSentence()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const APIError error = kind == 0 ? APIError::authenticationRequired() : APIError::httpError(kind);
        QCOMPARE(historyLoadErrorMessage(std::make_exception_ptr(error)), expected);
    }
};

VANTORIX_TEST(TranscriptionHistoryItemTest)
#include "tst_TranscriptionHistoryItem.moc"
