// The history rows: the quick-paste badge of each position, the age and
// info line, and the pointer resting on a row (info line and preview after
// half a second, neither when it leaves sooner).

#include "clipboard/ClipboardRowText.h"
#include "clipboard/RowHover.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

class ClipboardRowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badges_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("quickPaste");
        QTest::addColumn<QString>("digit");
        QTest::newRow("first") << 1 << true << "1";
        QTest::newRow("ninth") << 9 << true << "9";
        QTest::newRow("tenth shows 0") << 10 << true << "0";
        QTest::newRow("eleventh plain") << 11 << false << "11";
        QTest::newRow("hundredth plain") << 100 << false << "100";
    }
    void badges()
    {
        QFETCH(int, position);
        const clipboardrowtext::Badge badge = clipboardrowtext::badge(position);
        QTEST(badge.quickPaste, "quickPaste");
        QTEST(badge.digit, "digit");
        // The modifier is the desktop's name for the key, never a symbol of another system.
        QCOMPARE(badge.modifier, badge.quickPaste ? QStringLiteral("Ctrl") : QString());
    }

    void ages_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("just now") << qint64(0) << "now";
        QTest::newRow("a clock running behind") << qint64(-30) << "now";
        QTest::newRow("seconds") << qint64(12) << "12 sec. ago";
        QTest::newRow("minutes") << qint64(185) << "3 min. ago";
        QTest::newRow("hours") << qint64(7200) << "2 hr. ago";
        QTest::newRow("one day") << qint64(86400) << "1 day ago";
        QTest::newRow("days") << qint64(4 * 86400) << "4 days ago";
        QTest::newRow("weeks") << qint64(15 * 86400) << "2 wk. ago";
        QTest::newRow("months") << qint64(100 * 86400) << "3 mo. ago";
        QTest::newRow("years") << qint64(800 * 86400) << "2 yr. ago";
    }
    void ages()
    {
        QFETCH(qint64, seconds);
        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        QTEST(clipboardrowtext::relativeAge(now.addSecs(-seconds), now), "text");
    }

    // A row draws its symbol itself; the words beside it hold no character
    // that needs an emoji font (a desktop without one shows a box instead).
    void labelsBesideTheDrawnSymbol_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("label");
        QTest::newRow("file") << "file"
                              << "/home/ona/report 2.pdf"
                              << "report 2.pdf";
        QTest::newRow("file without a location") << "file" << QString() << "File";
        QTest::newRow("image") << "image" << QString() << "Image";
        QTest::newRow("text keeps the user's own characters")
            << "text" << QString::fromUtf8("\U0001F4C1 not a file") << QString::fromUtf8("\U0001F4C1 not a file");
    }
    void labelsBesideTheDrawnSymbol()
    {
        QFETCH(QString, kind);
        QFETCH(QString, content);
        QFETCH(QString, label);
        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        ClipboardItem item = ClipboardItem::text(content, now);
        if (kind == QLatin1String("file")) {
            item = ClipboardItem::file(QUrl::fromLocalFile(content.isEmpty() ? QStringLiteral("/tmp/a") : content),
                                       now);
            if (content.isEmpty())
                item.fileURLString.reset();
        } else if (kind == QLatin1String("image")) {
            item = ClipboardItem::image(QByteArray("png"), now);
        }
        QCOMPARE(clipboardrowtext::label(item), label);
        if (kind == QLatin1String("text"))
            return;
        for (const char32_t c : label.toUcs4())
            QVERIFY2(c < 0x2000, qPrintable(QStringLiteral("U+%1 in %2").arg(uint(c), 4, 16).arg(label)));
    }

    void infoLineNamesTheSource()
    {
        const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
        ClipboardItem item = ClipboardItem::text(QStringLiteral("x"), now.addSecs(-120), QStringLiteral("Firefox"));
        QCOMPARE(clipboardrowtext::infoLine(item, now), QStringLiteral("Firefox  2 min. ago"));
        item.sourceApplication.reset();
        QCOMPARE(clipboardrowtext::infoLine(item, now), QStringLiteral("2 min. ago"));
    }

    // Resting half a second shows the info line and asks for the preview;
    // leaving sooner shows neither and leaves no timer; leaving after it
    // hides the preview; moving to another row starts again.
    void restingOnARow()
    {
        ManualClock clock;
        RowHover hover(clock);
        QSignalSpy wanted(&hover, &RowHover::previewWanted);
        QSignalSpy dismissed(&hover, &RowHover::previewDismissed);

        hover.enter(2);
        clock.advance(499);
        hover.leave();
        QVERIFY(!hover.isTimerPending());
        clock.advance(1000);
        QCOMPARE(wanted.count(), 0);
        QCOMPARE(hover.restedRow(), -1);

        hover.enter(3);
        clock.advance(300);
        hover.enter(4); // onto the next row: its own half second
        clock.advance(300);
        QCOMPARE(wanted.count(), 0);
        clock.advance(200);
        QCOMPARE(wanted.count(), 1);
        QCOMPARE(wanted.first().first().toInt(), 4);
        QCOMPARE(hover.restedRow(), 4);
        const int dismissedBefore = int(dismissed.count());
        hover.leave();
        QCOMPARE(hover.restedRow(), -1);
        QCOMPARE(int(dismissed.count()), dismissedBefore + 1);

        // A row that goes away with its timer pending never fires it.
        {
            RowHover gone(clock);
            QSignalSpy goneWanted(&gone, &RowHover::previewWanted);
            gone.enter(1);
        }
        clock.advance(1000);
    }
};

VANTORIX_TEST(ClipboardRowsTest)
#include "tst_ClipboardRows.moc"
