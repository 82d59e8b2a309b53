// The reader's widgets as they paint their models: the PDF page's text pane
// marks the word being spoken, and the reader bar shows a notice in place of
// the word, appears with the center's bar and goes with it.

#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/views/ScreenReaderBarPanel.h"
#include "Lectorine/interface/views/SelectionReadPill.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryFrontmostApplication.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "screenreader/PdfReadAloudModel.h"
#include "screenreader/views/PdfReadAloudPage.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

class ReaderViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Read aloud pill: the speaker in white before its words, the
    // reader's key after them dimmed (never full white), no key when off.
    void readAloudPillDrawsItsSymbolAndADimmedKey()
    {
        const QColor accent(36, 115, 242);
        SelectionReadPill pill(accent);
        pill.setKey(QStringLiteral("Alt+Esc"));
        pill.resize(pill.sizeHint());
        QImage shot(pill.size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        pill.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto count = [&shot](int fromX, int toX, const std::function<bool(const QColor &)> &is) {
            int n = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = std::max(0, fromX); x < std::min(shot.width(), toX); ++x)
                    n += is(shot.pixelColor(x, y)) ? 1 : 0;
            return n;
        };
        const auto white = [](const QColor &c) { return c.lightness() > 240; };
        const int symbolFrom = int(SelectionReadPill::kPadX);
        const int wordsFrom = int(pill.wordsLeft());
        QVERIFY2(count(symbolFrom, wordsFrom - 1, white) > 12, "no speaker before the words");
        QFont keyFont = pill.font();
        keyFont.setPixelSize(11);
        const int keyFrom = pill.width() - int(SelectionReadPill::kPadX)
            - QFontMetrics(keyFont).horizontalAdvance(pill.key());
        const auto keyInk = [&accent](const QColor &c) { return c.red() > accent.red() + 60; };
        QVERIFY2(count(keyFrom, pill.width(), keyInk) > 6, "no key after the words");
        QCOMPARE(count(keyFrom, pill.width(), white), 0);
        QVERIFY(count(wordsFrom, keyFrom - 4, white) > 20); // the words themselves are white
        // The corners are clear around the capsule.
        QCOMPARE(shot.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1).alpha(), 0);
        const int wide = pill.width();
        pill.setKey(QString());
        QVERIFY(pill.sizeHint().width() < wide);
    }

    void thePdfPageMarksTheSpokenWord()
    {
        ManualClock clock;
        std::function<void(const QString &, double)> heard;
        PdfReadAloudModel model(PdfReadAloudModel::Voice{[] { return true; },
                                                         [&](const QString &, auto chunk, auto) { heard = chunk; },
                                                         [] {}},
                                clock, [](const QString &) {
                                    return std::optional<QStringList>(QStringList{QStringLiteral("alpha beta gamma")});
                                });
        PdfReadAloudPage page(model);
        page.resize(900, 600);
        page.show();
        bool loaded = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await model.load(QUrl::fromLocalFile(QStringLiteral("/docs/a.pdf")));
            loaded = true;
        };
        QCoro::Task<void> loading = run();
        QTRY_VERIFY(loaded);
        auto *text = page.findChild<QPlainTextEdit *>(QStringLiteral("PdfReadAloudText"));
        QCOMPARE(text->toPlainText(), QStringLiteral("alpha beta gamma"));
        model.read();
        heard(QStringLiteral("alpha beta gamma"), 0.3);
        clock.advance(100);
        const QList<QTextEdit::ExtraSelection> marks = text->extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.selectedText(), QStringLiteral("beta"));
        // Leaving the screen stops the reading.
        page.hide();
        QVERIFY(!model.isReading());
    }

    // The page in each of its states: nothing chosen (the empty state with
    // "Choose PDF", no "Open", "Read" off, counts of nothing); a PDF without
    // text ("No selectable text found.", "Read" still off); a PDF with
    // lines broken as Qt's PDF library breaks them ("\r\n"), read to its
    // last word: one Read/Stop button, and the mark right on the last word
    // with no warning of a position out of range.
    void thePdfPageInEachState()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("out of range")));
        ManualClock clock;
        std::function<void(const QString &, double)> heard;
        QStringList pages;
        PdfReadAloudModel model(PdfReadAloudModel::Voice{[] { return true; },
                                                         [&](const QString &, auto chunk, auto) { heard = chunk; },
                                                         [] {}},
                                clock, [&](const QString &) { return std::optional<QStringList>(pages); });
        QList<QUrl> opened;
        PdfReadAloudPage page(model, [&](const QUrl &url) { opened.append(url); });
        page.resize(1000, 700);
        page.show();
        const auto button = [&](const QString &text) -> QPushButton * {
            for (QPushButton *b : page.findChildren<QPushButton *>())
                if (b->text() == text && b->isVisibleTo(&page))
                    return b;
            return nullptr;
        };
        const auto shown = [&](const QString &text) {
            for (QLabel *l : page.findChildren<QLabel *>())
                if (l->text() == text && l->isVisibleTo(&page))
                    return true;
            return false;
        };
        QVERIFY(shown(QStringLiteral("Reader")));
        QVERIFY(shown(QStringLiteral("No PDF selected")));
        QVERIFY(shown(QStringLiteral("0 pages · 0 words")));
        QVERIFY(shown(QStringLiteral("Import a PDF")));
        QVERIFY(button(QStringLiteral("Choose PDF")));
        QVERIFY(button(QStringLiteral("Import PDF")));
        QVERIFY(!button(QStringLiteral("Open")));
        QVERIFY(button(QStringLiteral("Read")) && !button(QStringLiteral("Read"))->isEnabled());
        QVERIFY(!button(QStringLiteral("Stop")));

        const auto load = [&](const QString &file) {
            bool loaded = false;
            auto run = [&]() -> QCoro::Task<void> {
                co_await model.load(QUrl::fromLocalFile(file));
                loaded = true;
            };
            QCoro::Task<void> loading = run();
            QTRY_VERIFY(loaded);
        };
        auto *text = page.findChild<QPlainTextEdit *>(QStringLiteral("PdfReadAloudText"));
        pages = {QStringLiteral("  "), QString()};
        load(QStringLiteral("/docs/scan.pdf"));
        QVERIFY(text->isVisibleTo(&page));
        QCOMPARE(text->toPlainText(), QStringLiteral("No selectable text found."));
        QVERIFY(shown(QStringLiteral("2 pages · 0 words")));
        QVERIFY(shown(QStringLiteral("No selectable text was found in this PDF.")));
        QVERIFY(!button(QStringLiteral("Read"))->isEnabled());
        QVERIFY(text->extraSelections().isEmpty());
        QVERIFY(button(QStringLiteral("Open")));
        button(QStringLiteral("Open"))->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/docs/scan.pdf"))});

        pages = {QStringLiteral("The first page\r\nhas two lines."),
                 QStringLiteral("The second one\r\nends with its last word")};
        load(QStringLiteral("/docs/two.pdf"));
        QVERIFY(shown(QStringLiteral("2 pages · 14 words")));
        QVERIFY(!shown(QStringLiteral("Import a PDF")));
        QVERIFY(button(QStringLiteral("Read"))->isEnabled());
        button(QStringLiteral("Read"))->click();
        QVERIFY(model.isReading());
        QVERIFY(button(QStringLiteral("Stop")));
        QVERIFY(!button(QStringLiteral("Read")));
        heard(model.text(), 1.3);
        clock.advance(1300);
        const QList<QTextEdit::ExtraSelection> marks = text->extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks.first().cursor.selectedText(), QStringLiteral("word"));
        QCOMPARE(model.currentWordIndex(), 13);
        // Stopped, it reads "Read" again and the mark stays.
        button(QStringLiteral("Stop"))->click();
        QVERIFY(!model.isReading());
        QVERIFY(button(QStringLiteral("Read")));
        QCOMPARE(text->extraSelections().first().cursor.selectedText(), QStringLiteral("word"));
    }

    // "Import PDF" opens the file dialog over the page without blocking; the
    // file chosen there is loaded, and neither step makes Qt warn of a
    // connection (a dialog opened with a receiver but no slot does, at both).
    void importPdfLoadsTheChosenFile()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::(dis)?connect")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chosen.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        ManualClock clock;
        QStringList asked;
        PdfReadAloudModel model(
            PdfReadAloudModel::Voice{[] { return true; }, [](const QString &, auto, auto) {}, [] {}}, clock,
            [&](const QString &file) {
                asked.append(file);
                return std::optional<QStringList>(QStringList{QStringLiteral("one two")});
            });
        PdfReadAloudPage page(model);
        page.resize(900, 600);
        page.show();
        QPushButton *import = nullptr;
        for (QPushButton *button : page.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Import PDF"))
                import = button;
        QVERIFY(import);
        import->click();
        auto *dialog = page.findChild<QFileDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Import PDF"));
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept"); // its Import button

        QTRY_COMPARE(model.text(), QStringLiteral("one two"));
        QCOMPARE(asked, QStringList{path});
        QCOMPARE(model.pdfTitle(), QStringLiteral("chosen.pdf"));
    }

    void theBarShowsTheNotice()
    {
        ManualClock clock;
        UserDefaults defaults;
        ScreenReaderSettings settings(defaults);
        MemoryFrontmostApplication apps;
        MemoryLanguageGuess language;
        ScreenNarrator narrator{ScreenNarrator::Roles{}};
        ScreenReaderCenter::Roles roles;
        roles.settings = &settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &apps;
        roles.scheduler = &clock;
        ScreenReaderCenter center(roles);
        ScreenReaderBarPanel bar(center);
        QVERIFY(!bar.isVisible());
        center.showNotice(QStringLiteral("Select some text, then try again."), false);
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.line(), QStringLiteral("Select some text, then try again."));
        // A message takes the wider pill, so it shows whole.
        QVERIFY(bar.expanded());
        QCOMPARE(bar.width(), ScreenReaderBarPanel::kExpandedWidth);
        // The longest notice fits its two lines, nothing cut.
        center.showNotice(QStringLiteral("Microsoft's voices need Microsoft Edge installed, or an Azure Speech key. "
                                         "Click for Settings."),
                          true);
        auto *line = bar.findChild<QLabel *>(QStringLiteral("ScreenReaderBarLine"));
        QVERIFY(line);
        QTRY_VERIFY(line->width() > 100);
        QVERIFY2(line->heightForWidth(line->width()) <= line->height(),
                 qPrintable(QStringLiteral("%1 high at %2 wide, %3 given")
                                .arg(line->heightForWidth(line->width()))
                                .arg(line->width())
                                .arg(line->height())));
        if (qEnvironmentVariableIsSet("VANTORIX_SHOT_DIR"))
            bar.grab().save(qEnvironmentVariable("VANTORIX_SHOT_DIR") + QStringLiteral("/bar-notice.png"));
        clock.advance(ScreenReaderCenter::kNoticeMs);
        QVERIFY(!bar.isVisible());
    }

    // The voice button names the voice's person only, followed by the
    // chevron of its list; the whole title is its tooltip. Without a voice
    // only the chevron shows.
    void theVoiceButtonShowsTheNameAndAChevron_data()
    {
        QTest::addColumn<QString>("voice");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tip");
        QTest::newRow("English") << "en-US-AvaNeural"
                                 << "Ava"
                                 << "Voice: Ava · English (US)";
        QTest::newRow("Greek") << "el-GR-AthinaNeural"
                               << "Αθηνά"
                               << "Voice: Αθηνά · Greek";
        QTest::newRow("none") << ""
                              << ""
                              << "Voice";
    }
    void theVoiceButtonShowsTheNameAndAChevron()
    {
        QFETCH(QString, voice);
        QFETCH(QString, label);
        QFETCH(QString, tip);
        ManualClock clock;
        UserDefaults defaults;
        ScreenReaderSettings settings(defaults);
        MemoryFrontmostApplication apps;
        MemoryLanguageGuess language;
        ScreenNarrator narrator{ScreenNarrator::Roles{}};
        if (const std::optional<ReaderVoice> chosen = ReaderVoice::named(voice))
            narrator.choose(*chosen);
        ScreenReaderCenter::Roles roles;
        roles.settings = &settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &apps;
        roles.scheduler = &clock;
        ScreenReaderCenter center(roles);
        ScreenReaderBarPanel bar(center);
        auto *button = bar.findChild<QToolButton *>(QStringLiteral("ScreenReaderBarVoice"));
        QVERIFY(button);
        QCOMPARE(button->text(), label);
        QCOMPARE(button->toolTip(), tip);
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        // The chevron after the name.
        QCOMPARE(button->layoutDirection(), Qt::RightToLeft);
    }

    // The bar at the top or the bottom centre of the screen's area, moved
    // clear of the program's floating bar where that sits on its way.
    void theBarKeepsClearOfTheFloatingBar_data()
    {
        QTest::addColumn<bool>("atTop");
        QTest::addColumn<QList<QRect>>("avoid");
        QTest::addColumn<QRect>("placed");
        const QRect floating(590, 1010, 100, 40); // 30 px above the bottom, centred
        QTest::newRow("top") << true << QList<QRect>{floating} << QRect(465, 6, 350, 40);
        QTest::newRow("bottom, nothing there") << false << QList<QRect>{} << QRect(465, 1030, 350, 40);
        QTest::newRow("bottom, above the floating bar") << false << QList<QRect>{floating} << QRect(465, 960, 350, 40);
    }
    void theBarKeepsClearOfTheFloatingBar()
    {
        QFETCH(bool, atTop);
        QFETCH(QList<QRect>, avoid);
        QFETCH(QRect, placed);
        const QRect area(0, 0, 1280, 1080);
        const QRect r = ScreenReaderBarPanel::placeIn(area, avoid, atTop, ScreenReaderBarPanel::kWidth);
        QCOMPARE(r, placed);
        for (const QRect &other : avoid)
            QVERIFY(!r.intersects(other));
    }
};
VANTORIX_TEST(ReaderViewsTest)
#include "tst_ReaderViews.moc"
