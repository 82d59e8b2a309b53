// The "Ask AI" panel over a real service in its three states (no network:
// a prepared question streams, an address that is refused fails), its keys
// and buttons, the hide after an answer on the hand-driven clock, and the
// widget rendered offscreen.

#include "clipboard/AIChatService.h"
#include "clipboard/views/AIPanel.h"
#include "clipboard/views/AIPanelModel.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryPointerClicks.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

struct PanelRig {
    ManualClock clock;
    UserDefaults settings;
    SimulatedDesktop desktop{&clock};
    MemoryPasteboard pasteboard{desktop};
    MemoryKeySender keys{desktop};
    MemoryPointerClicks pointer{desktop};
    AIChatService service{AIChatService::Services{settings, clock, pasteboard, keys, pointer, desktop.applications(),
                                                  [] { return QStringLiteral("http://example.com/ai/chat"); },
                                                  nullptr}};
    QStringList submitted;
    int hides = 0;
    int switches = 0;

    askai::PanelHooks hooks()
    {
        askai::PanelHooks h;
        h.isPresented = [] { return true; };
        h.hide = [this] { ++hides; };
        h.submit = [this](const QString &q) { submitted << q; };
        h.switchToClipboard = [this] { ++switches; };
        return h;
    }
    // A question that the service refuses at once ("Invalid URL").
    void refuse()
    {
        service.send(QStringLiteral("q"), std::nullopt, [] {});
    }
};

} // namespace

class AIPanelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void submitSendsTheTrimmedQuestion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("sendEnabled");
        QTest::newRow("blanks and a line end around") << "  q \n" << false << QStringList{"q"} << "" << true;
        QTest::newRow("only spaces") << "   " << false << QStringList{} << "   " << true;
        QTest::newRow("empty") << "" << false << QStringList{} << "" << false;
        QTest::newRow("while an answer streams") << "next" << true << QStringList{} << "next" << false;
    }
    void submitSendsTheTrimmedQuestion()
    {
        QFETCH(QString, typed);
        QFETCH(bool, streaming);
        QFETCH(QStringList, sent);
        QFETCH(QString, left);
        QFETCH(bool, sendEnabled);
        PanelRig rig;
        AIPanelModel model(rig.service, rig.hooks(), rig.clock);
        if (streaming)
            rig.service.prepareForStream();
        model.setInputText(typed);
        QCOMPARE(model.sendEnabled(), sendEnabled);
        model.submit();
        QCOMPARE(rig.submitted, sent);
        QCOMPARE(model.inputText(), left);
    }

    void theMiddleFollowsTheService()
    {
        PanelRig rig;
        AIPanelModel model(rig.service, rig.hooks(), rig.clock);
        using Middle = AIPanelModel::Middle;
        QCOMPARE(model.middle(), Middle::Input);
        rig.refuse();
        QCOMPARE(model.middle(), Middle::Refused);
        QCOMPARE(model.refusalText(), QStringLiteral("Invalid URL"));
        rig.service.prepareForStream(); // the next question clears the refusal
        QCOMPARE(model.middle(), Middle::Streaming);
        QCOMPARE(model.streamingText(), QStringLiteral("q")); // the question until the answer begins
        QVERIFY(model.showsQuestion());
        QVERIFY(model.showsSpinner());
        QVERIFY(!model.switchEnabled());
        model.switchToClipboard();
        QCOMPARE(rig.switches, 0);
    }

    void escapeCancelsThenCloses_data()
    {
        QTest::addColumn<bool>("streaming");
        QTest::newRow("while an answer streams") << true;
        QTest::newRow("idle") << false;
    }
    void escapeCancelsThenCloses()
    {
        QFETCH(bool, streaming);
        PanelRig rig;
        AIPanelModel model(rig.service, rig.hooks(), rig.clock);
        if (streaming)
            rig.service.prepareForStream();
        model.setInputText(QStringLiteral("x")); // the hide after an answer waits for an empty field
        model.escape();
        QVERIFY(!rig.service.isStreaming());
        QCOMPARE(rig.hides, 1);
    }

    void anAnswersEndClosesThePanelLater()
    {
        PanelRig rig;
        AIPanelModel model(rig.service, rig.hooks(), rig.clock);
        rig.service.prepareForStream();
        rig.service.cancel();
        rig.clock.advance(AIPanelModel::kHideAfterAnswerMs - 1);
        QCOMPARE(rig.hides, 0);
        rig.clock.advance(1);
        QCOMPARE(rig.hides, 1);
        // A question being typed keeps the panel open.
        model.setInputText(QStringLiteral("more"));
        rig.service.prepareForStream();
        rig.service.cancel();
        rig.clock.advance(1000);
        QCOMPARE(rig.hides, 1);
    }

    void thePanelRendersAndReturnSendsOnce()
    {
        PanelRig rig;
        AIPanel panel(rig.service, rig.hooks(), rig.clock);
        panel.show();
        QCOMPARE(panel.size(), QSize(AIPanel::kWidth, AIPanel::kHeight));
        rig.clock.advance(AIPanelModel::kFocusDelayMs);
        QTest::keyClicks(panel.field(), QStringLiteral("what time is it"));
        QCOMPARE(panel.model().inputText(), QStringLiteral("what time is it"));
        QTest::keyClick(panel.field(), Qt::Key_Return);
        QCOMPARE(rig.submitted, QStringList{QStringLiteral("what time is it")});
        QCOMPARE(panel.field()->text(), QString());
        const QImage idle = panel.grab().toImage();
        QVERIFY(!idle.isNull());
        rig.service.prepareForStream();
        const QImage streaming = panel.grab().toImage();
        QVERIFY(idle != streaming); // the spinner and the streaming line replace the button and field
        const auto buttons = panel.findChildren<QToolButton *>();
        QCOMPARE(buttons.size(), 2);
        QVERIFY(buttons.last()->toolTip().startsWith(QStringLiteral("Switch to Clipboard (Super+Shift+V)")));
        QVERIFY(!buttons.last()->isEnabled());
    }
};

VANTORIX_TEST(AIPanelTest)
#include "tst_AIPanel.moc"
