#include "Vantorix/localmodels/BenchmarkRig.h"

#include "support/TestRunner.h"

#include "foundation/DetachedTask.h"
#include "localmodels/views/EngineRowView.h"
#include "localmodels/views/VoiceOptimizationView.h"
#include "localmodels/views/VoiceOptimizationWindow.h"

#include "settings/views/ElidedLabel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class VoiceOptimizationWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneWindowReopened()
    {
        BenchmarkRig rig;
        VoiceOptimizationWindow window(*rig.controller);
        window.show();
        QWidget *first = window.window();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->windowTitle(), QString("Voice Recognition Optimization"));
        first->close();
        QVERIFY(!first->isVisible());
        window.show();
        QCOMPARE(window.window(), first);
        QVERIFY(first->isVisible());
    }

    // Every engine row fits the window's width, a long note cut with "…"
    // rather than widening the row; the list never scrolls sideways.
    void rowsFitTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("as it opens") << 760;
        QTest::newRow("narrowed") << 560;
    }
    void rowsFitTheWindow()
    {
        QFETCH(int, width);
        BenchmarkRig rig;
        VoiceOptimizationView view(*rig.controller);
        view.resize(width, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        auto *scroll = view.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        for (const QString &engine : {"appleSpeech", "moonshine", "whisperLargeV3", "whisperTurbo", "whisperKit"}) {
            EngineRowView *row = view.row(engine);
            QVERIFY(row);
            const QRect inView(row->mapTo(scroll->viewport(), QPoint(0, 0)), row->size());
            QVERIFY2(inView.right() < scroll->viewport()->width(),
                     qPrintable(QStringLiteral("%1: row %2 px in a %3 px list")
                                    .arg(engine)
                                    .arg(row->width())
                                    .arg(scroll->viewport()->width())));
            for (QWidget *child : row->findChildren<QWidget *>())
                if (child->isVisible())
                    QVERIFY2(child->mapTo(row, QPoint(child->width(), 0)).x() <= row->width(),
                             qPrintable(engine + QLatin1Char(' ') + child->metaObject()->className()));
        }
        auto *note = view.row("whisperKit")->findChild<ElidedLabel *>(QStringLiteral("engine-note"));
        QVERIFY(note && note->isVisible());
        QVERIFY2(note->shownText().endsWith(QStringLiteral("…")), qPrintable(note->shownText()));
        QVERIFY(note->fontMetrics().horizontalAdvance(note->shownText()) <= note->width());
    }

    // Esc closes the window, wherever its focus is.
    void escapeClosesTheWindow()
    {
        BenchmarkRig rig;
        VoiceOptimizationWindow window(*rig.controller);
        window.show();
        QWidget *shown = window.window();
        QVERIFY(shown && shown->isVisible());
        QApplication::setActiveWindow(shown);
        QVERIFY(QTest::qWaitForWindowActive(shown));
        QTest::keyClick(shown->focusWidget() ? shown->focusWidget() : shown, Qt::Key_Escape);
        QTRY_VERIFY(!shown->isVisible());
    }

    void beforeASampleNothingRuns()
    {
        BenchmarkRig rig;
        VoiceOptimizationView view(*rig.controller);
        view.show();
        QVERIFY(!view.showsSampleReady());
        QVERIFY(!view.sequentialButton()->isEnabled());
        QVERIFY(!view.coldWarmAllButton()->isEnabled());
        QVERIFY(!view.concurrentButton()->isEnabled());
        const QStringList order{"appleSpeech", "moonshine", "whisperLargeV3", "whisperTurbo", "whisperKit"};
        for (const QString &engine : order) {
            EngineRowView *row = view.row(engine);
            QVERIFY(row);
            QVERIFY(!row->testButton()->isEnabled());
            QVERIFY(!row->coldWarmButton()->isEnabled());
            QCOMPARE(row->meterTexts(), QStringList({"Latency: —", "RAM: —"}));
            QCOMPARE(row->lineText(), QString());
        }
        // Engines this machine cannot run are grey with their note.
        QVERIFY(!view.row("whisperKit")->showsAvailableDot());
        QCOMPARE(view.row("whisperKit")->noteText(),
                 QString("Not available on this computer: it needs Core ML, which Linux does not have"));
        QVERIFY(!view.row("moonshine")->showsAvailableDot());
        QCOMPARE(view.row("moonshine")->noteText(),
                 QString("Not available on this computer: its runtime is not packaged for Debian"));
        QVERIFY(view.row("appleSpeech")->showsAvailableDot());
    }

    void rowsShowTheRuns()
    {
        BenchmarkRig rig;
        VoiceOptimizationView view(*rig.controller);
        view.show();
        QTest::mouseClick(view.recordButton(), Qt::LeftButton);
        QCOMPARE(view.recordButton()->text(), QString("■ Recording… 3s"));
        for (int i = 0; i < 3; ++i)
            rig.clock.advance(1000);
        QVERIFY(view.showsSampleReady());
        QCOMPARE(view.statusLabel()->text(), QString("3-second sample ready. Test a single engine or all of them."));
        QVERIFY(view.sequentialButton()->isEnabled());

        QTest::mouseClick(view.sequentialButton(), Qt::LeftButton);
        // While engines run the run-all buttons wait, and a running row spins.
        QVERIFY(!view.sequentialButton()->isEnabled());
        QVERIFY(view.row("appleSpeech")->showsSpinner());
        QTRY_COMPARE(view.statusLabel()->text(), QString("Sequential run complete."));
        QVERIFY(view.sequentialButton()->isEnabled());
        QCOMPARE(view.row("appleSpeech")->lineText(), QString("please call me back"));
        for (const QString &whisper : {"whisperLargeV3", "whisperTurbo"})
            QCOMPARE(view.row(whisper)->lineText(), QString("No result (model/daemon unavailable or errored)."));
        // The slowest run fills its bar; a figure is shown for each.
        QVERIFY(view.row("whisperTurbo")->meterTexts().value(0).endsWith(" ms"));

        // Cold and warm replaces the single result's meters of that engine.
        QTest::mouseClick(view.row("appleSpeech")->coldWarmButton(), Qt::LeftButton);
        QTRY_VERIFY(rig.controller->coldWarm().contains("appleSpeech"));
        QTRY_VERIFY(!view.row("appleSpeech")->showsSpinner());
        const QStringList meters = view.row("appleSpeech")->meterTexts();
        QCOMPARE(meters.size(), 3);
        QVERIFY(meters.value(0).startsWith("Cold (load): "));
        QVERIFY(meters.value(1).startsWith("Warm: "));
    }
};

VANTORIX_TEST(VoiceOptimizationWindowTest)
#include "tst_VoiceOptimizationWindow.moc"
