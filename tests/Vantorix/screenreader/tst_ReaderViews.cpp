// The reader's widgets as they paint their models: the PDF page's text pane
// marks the word being spoken, and the reader bar shows a notice in place of
// the word, appears with the center's bar and goes with it.

#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/views/ScreenReaderBarPanel.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryFrontmostApplication.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "screenreader/PdfReadAloudModel.h"
#include "screenreader/views/PdfReadAloudPage.h"

#include "support/TestRunner.h"

#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class ReaderViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        clock.advance(ScreenReaderCenter::kNoticeMs);
        QVERIFY(!bar.isVisible());
    }
};
VANTORIX_TEST(ReaderViewsTest)
#include "tst_ReaderViews.moc"
