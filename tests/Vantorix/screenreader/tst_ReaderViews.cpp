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

#include <QPlainTextEdit>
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
