// The record page over the program's own dictation against the stand-in: its
// button starts a plain transcription take (after a chat take too) and stops
// it, the faces follow the take (idle, listening, transcribing with the
// button off), the text lands in the result card, Copy puts it on the
// clipboard, and "Paste into the app" types it into the field the user was
// last in, with the outcome in a toast.

#include "app/DictionaryPagesWiring.h"
#include "app/InsertionWiring.h"
#include "app/PipelineWiring.h"
#include "insertion/DictationPasteController.h"
#include "pages/RecordPageModel.h"
#include "pages/views/RecordPage.h"
#include "pipeline/ContentViewModel.h"
#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace {

struct RecordRig {
    QStringList copied;
    RecordPageModel model;
    RecordPage page;

    explicit RecordRig(standin::Rig &rig) : model(rig.vm(), sources(rig)), page(model) {}

    RecordPageModel::Sources sources(standin::Rig &rig)
    {
        RecordPageModel::Sources s;
        s.copy = [this](const QString &text) {
            copied << text;
            QGuiApplication::clipboard()->setText(text);
        };
        ContentViewModel *vm = &rig.vm();
        DictationPasteController *controller = &rig.shell->insertion->controller();
        s.pasteIntoLastApp = [vm, controller](const QString &text) {
            wiring::pasteIntoLastApplication(*controller, *vm, text);
        };
        return s;
    }
};

} // namespace

class RecordPageAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void recordsCopiesAndPastes()
    {
        rig->beginTake(1.5);
        // The last take was a chat request: the page's take is a transcription still.
        rig->vm().prepareTake(RecordingMode::ChatCompletion, true);
        rig->state().scriptTranscription(QStringLiteral("notes from the record page"));
        RecordRig record(*rig);
        RecordPage &page = record.page;
        QCOMPARE(page.recordButton()->text(), QStringLiteral("Start recording"));
        QCOMPARE(page.titleLabel()->text(), QStringLiteral("A little less typing."));
        QCOMPARE(page.symbol(), QStringLiteral("mic"));
        QVERIFY(page.resultCard()->isHidden());

        page.recordButton()->click();
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(rig->vm().take().currentRecordingMode, RecordingMode::Transcription);
        QVERIFY(!rig->vm().take().isVoiceToChat);
        QTRY_COMPARE(page.recordButton()->text(), QStringLiteral("Stop recording"));
        QCOMPARE(page.titleLabel()->text(), QStringLiteral("Listening"));
        QCOMPARE(page.lineLabel()->text(), QStringLiteral("Speak naturally. Stop when you're ready."));
        QCOMPARE(page.symbol(), QStringLiteral("waveform"));
        QTRY_VERIFY_WITH_TIMEOUT(rig->played.load(), 10000);

        page.recordButton()->click();
        if (rig->vm().hasTailFallback())
            rig->clock().advance(1400);
        QTRY_VERIFY_WITH_TIMEOUT(!page.resultCard()->isHidden(), 15000);
        QCOMPARE(page.resultText()->text(), QStringLiteral("notes from the record page"));
        QTRY_COMPARE(page.recordButton()->text(), QStringLiteral("Start recording"));
        // An ordinary take: the pipeline typed it into the field in front, once.
        QTRY_COMPARE(rig->pasted().size(), 1);

        page.copyButton()->click();
        QCOMPARE(record.copied, QStringList{"notes from the record page"});
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("notes from the record page"));
        QTRY_COMPARE(rig->vm().toastMessage(), QStringLiteral("Copied"));
        QCOMPARE(page.resultText()->text(), QStringLiteral("notes from the record page")); // the text stays

        // The field remembered before the window came forward gets it again.
        page.pasteButton()->click();
        // The insertion's waits run on the rig's hand-driven clock.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         rig->clock().advance(50);
                         return rig->pasted().size() == 2;
                     },
                     15000),
                 qPrintable(rig->vm().toastMessage()));
        QVERIFY(rig->pasted().last().contains(QStringLiteral("notes from the record page")));
        QTRY_VERIFY(rig->vm().toastMessage().startsWith(QStringLiteral("Pasted into ")));
    }

    // While the take waits for its text the button is off and "Transcribing…" shows.
    void transcribingDisablesTheButton()
    {
        rig->beginTake(1.0);
        rig->socket->silentAfterStop = true;
        RecordRig record(*rig);
        RecordPage &page = record.page;
        QVERIFY(page.transcribingLabel()->isHidden());
        page.recordButton()->click();
        QTRY_VERIFY(rig->vm().isRecording());
        QTRY_VERIFY_WITH_TIMEOUT(rig->played.load(), 10000);
        page.recordButton()->click();
        if (rig->vm().hasTailFallback())
            rig->clock().advance(1400);
        QTRY_VERIFY(rig->vm().isTranscribing());
        QVERIFY(!page.recordButton()->isEnabled());
        QVERIFY(!page.transcribingLabel()->isHidden());
        // A click now does nothing.
        page.recordButton()->click();
        QVERIFY(!rig->vm().isRecording());
    }
};

VANTORIX_TEST(RecordPageAgainstStandIn)
#include "tst_RecordPageAgainstStandIn.moc"
