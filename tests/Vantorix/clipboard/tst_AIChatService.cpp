// The Ask-AI answer against the stand-in's "/ai/chat", typed into a
// simulated desktop on the hand-driven clock: how the stream's lines become
// pieces, refusals and errors, the typing pace, the click and the active
// window checks, the clipboard the user had before, and requests that were
// cancelled or replaced.

#include "clipboard/AIChatService.h"
#include "clipboard/core/ClipboardSettings.h"

#include "devservice/ClipboardStandIn.h"
#include "devservice/DevService.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryPointerClicks.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kEditorPid = 42;
constexpr qint64 kOtherPid = 77;
const QString kTransientType = QStringLiteral("org.nspasteboard.TransientType");

// A desktop with an editor in front and its field focused, the stand-in,
// and the service over both.
struct AskAIRig {
    ManualClock clock;
    UserDefaults settings;
    SimulatedDesktop desktop{&clock};
    MemoryPasteboard pasteboard{desktop};
    MemoryKeySender keys{desktop};
    MemoryPointerClicks pointer{desktop};
    devservice::DevService service{devservice::DevService::Options{0, 0, true, std::nullopt}};
    devservice::ClipboardStandIn *standIn = nullptr;
    int field = 0;
    QString endpoint;
    std::unique_ptr<AIChatService> ai;
    int completions = 0;

    AskAIRig()
    {
        QString why;
        if (!service.start(&why))
            qFatal("stand-in: %s", qPrintable(why));
        standIn = devservice::ClipboardStandIn::of(service);
        endpoint = service.apiBaseUrl().toString() + QStringLiteral("/ai/chat");
        desktop.applications().launch({kEditorPid, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 5});
        desktop.applications().launch({kOtherPid, QStringLiteral("Other"), QStringLiteral("other"), {}, 9});
        field = desktop.addField({.pid = kEditorPid});
        desktop.focusField(field);
        pointer.pointAt(kEditorPid, 5);
        ai = makeService();
    }

    std::unique_ptr<AIChatService> makeService()
    {
        return std::make_unique<AIChatService>(AIChatService::Services{
            settings, clock, pasteboard, keys, pointer, desktop.applications(), [this] { return endpoint; }, nullptr});
    }

    QString fieldText() { return desktop.field(field).value; }

    // Sends the question and waits, without moving the clock, until the
    // request has ended.
    void ask(const QString &question = QStringLiteral("hi"))
    {
        const int before = completions;
        // The application in front when the panel opened is the one asked from.
        ai->send(question, desktop.applications().frontmost(), [this] { ++completions; });
        QTRY_VERIFY_WITH_TIMEOUT(completions > before, 10000);
    }
    // Runs the typing to its end.
    void type() { clock.advance(10000); }
};

devservice::FailureRule askAIFailure(int status, const QByteArray &body,
                                     devservice::FailureAction action = devservice::FailureAction::Respond)
{
    devservice::FailureRule rule;
    rule.method = QStringLiteral("POST");
    rule.path = QStringLiteral("/ai/chat");
    rule.status = status;
    rule.body = body;
    rule.action = action;
    return rule;
}

QByteArray askAILine(const QString &content)
{
    return "data: {\"choices\":[{\"delta\":{\"content\":"
        + QJsonDocument::fromVariant(QVariantList{content}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "}}]}\n";
}

} // namespace

class AIChatServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesOfTheStream_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("piece"); // "-": none
        QTest::newRow("a piece") << askAILine("Hello").chopped(1) << "Hello";
        QTest::newRow("blanks around") << ("  \t" + askAILine("a b").chopped(1) + " ") << "a b";
        QTest::newRow("line feeds inside") << askAILine("one\ntwo").chopped(1) << "one\ntwo";
        QTest::newRow("done") << QByteArray("data: [DONE]") << "-";
        QTest::newRow("no blank after data:")
            << QByteArray("data:{\"choices\":[{\"delta\":{\"content\":\"x\"}}]}") << "-";
        QTest::newRow("empty content") << askAILine("").chopped(1) << "-";
        QTest::newRow("content not text") << QByteArray("data: {\"choices\":[{\"delta\":{\"content\":3}}]}") << "-";
        QTest::newRow("no choices") << QByteArray("data: {\"choices\":[]}") << "-";
        QTest::newRow("not JSON") << QByteArray("data: {oops") << "-";
        QTest::newRow("an event name") << QByteArray("event: message") << "-";
        QTest::newRow("a bare error") << QByteArray("{\"error\":\"x\"}") << "-";
    }
    void linesOfTheStream()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, piece);
        const std::optional<QString> got = AIChatService::pieceOfLine(line);
        QCOMPARE(got.value_or(QStringLiteral("-")), piece);
    }

    void requestCarriesOnlyTheQuestionAndTheDeviceId()
    {
        AskAIRig rig;
        rig.ask(QStringLiteral("What is \"x\"?"));
        QCOMPARE(rig.standIn->questions.size(), 1);
        const QJsonObject expected{
            {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", "What is \"x\"?"}}}}, {"stream", true}};
        QCOMPARE(rig.standIn->questions.first(), expected);
        const auto posts = rig.service.state().requestsTo("POST", "/ai/chat");
        QCOMPARE(posts.size(), 1);
        QVERIFY(posts.first().header("Authorization").isEmpty());
        QCOMPARE(posts.first().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(rig.ai->lastPrompt(), QStringLiteral("What is \"x\"?"));
    }

    // The stand-in's writes end where the rows say; what is typed is whole.
    void deliveriesSplitAnywhere_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QList<int>>("splitAt");
        const QByteArray first = askAILine("Hello") + "\n";
        QTest::newRow("a line over two deliveries")
            << QStringList{"Hello", " world"} << QList<int>{20, int(first.size()) + 7};
        const qsizetype e = (askAILine("caf\u00e9") + "\n").indexOf("\xc3\xa9");
        QTest::newRow("an \u00e9 over two deliveries") << QStringList{"caf\u00e9"} << QList<int>{int(e) + 1};
        QTest::newRow("one byte at a time") << QStringList{"\u00fcber", " ok"} << [] {
            QList<int> all;
            for (int i = 1; i < 120; ++i)
                all << i;
            return all;
        }();
    }
    void deliveriesSplitAnywhere()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QList<int>, splitAt);
        AskAIRig rig;
        rig.standIn->scriptAnswer({.pieces = pieces, .splitAt = splitAt, .delayMs = 5});
        QSignalSpy pasted(rig.ai.get(), &AIChatService::piecePasted);
        rig.ask();
        rig.type();
        QCOMPARE(rig.fieldText(), pieces.join(QString()));
        QCOMPARE(rig.ai->streamedText(), pieces.join(QString()));
        QCOMPARE(pasted.size(), pieces.size());
        QCOMPARE(rig.ai->error(), QString());
    }

    void answersWithoutPiecesTypeNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("typed");
        QTest::newRow("[DONE] alone") << QByteArray("data: [DONE]\n\n") << QStringList{} << QString();
        QTest::newRow("an empty piece is not the first")
            << QByteArray(askAILine("") + "\n" + askAILine("Hi") + "\ndata: [DONE]\n")
            << QStringList{"click@42", "ctrl+v@42"} << "Hi";
        QTest::newRow("a last line without its line feed")
            << QByteArray(askAILine("end").chopped(1)) << QStringList{"click@42", "ctrl+v@42"} << "end";
    }
    void answersWithoutPiecesTypeNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, keys);
        QFETCH(QString, typed);
        AskAIRig rig;
        rig.standIn->scriptAnswer({.raw = body});
        rig.ask();
        rig.type();
        QCOMPARE(rig.desktop.keys, keys);
        QCOMPARE(rig.fieldText(), typed);
        QCOMPARE(rig.ai->streamedText(), typed);
    }

    void refusalsAndErrorsTypeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("rateLimit");
        QTest::addColumn<QString>("error");
        QTest::newRow("429 with its message") << 429 << QByteArray(R"({"error":"x"})") << "x"
                                              << "";
        QTest::newRow("429 not JSON") << 429 << QByteArray("slow down") << AIChatService::defaultRateLimitMessage()
                                      << "";
        QTest::newRow("429 error an object")
            << 429 << QByteArray(R"({"error":{"m":1}})") << AIChatService::defaultRateLimitMessage() << "";
        QTest::newRow("500 not JSON") << 500 << QByteArray("<html>") << ""
                                      << "Server error (500)";
        QTest::newRow("401 with its message") << 401 << QByteArray(R"({"error":"nope"})") << ""
                                              << "nope";
        // A data line in an error's body is no answer.
        QTest::newRow("500 with a data line") << 500 << QByteArray(askAILine("leak") + "\n") << ""
                                              << "Server error (500)";
    }
    void refusalsAndErrorsTypeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, rateLimit);
        QFETCH(QString, error);
        AskAIRig rig;
        rig.service.state().addFailure(askAIFailure(status, body));
        QSignalSpy streaming(rig.ai.get(), &AIChatService::isStreamingChanged);
        rig.ask();
        rig.type();
        QCOMPARE(rig.ai->rateLimitError(), rateLimit);
        QCOMPARE(rig.ai->error(), error);
        QCOMPARE(rig.ai->refusal(), rateLimit.isEmpty() ? error : rateLimit);
        QVERIFY(!rig.ai->isStreaming());
        QVERIFY(rig.desktop.keys.isEmpty());
        QVERIFY(rig.desktop.clipboardWrites.isEmpty());
        QCOMPARE(rig.completions, 1);
        // The next question's preparation clears the refusal.
        rig.ai->prepareForStream();
        QCOMPARE(rig.ai->refusal(), QString());
    }

    void refusedAddressesAreNotAsked_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("http elsewhere") << "http://example.com/ai/chat";
        QTest::newRow("not an address") << "::";
        QTest::newRow("empty") << "";
    }
    void refusedAddressesAreNotAsked()
    {
        QFETCH(QString, endpoint);
        AskAIRig rig;
        rig.endpoint = endpoint;
        rig.ai->send(QStringLiteral("q"), rig.desktop.applications().frontmost(), [&rig] { ++rig.completions; });
        QCOMPARE(rig.completions, 1);
        QCOMPARE(rig.ai->error(), QStringLiteral("Invalid URL"));
        QVERIFY(!rig.ai->isStreaming());
    }

    void typingPace()
    {
        AskAIRig rig;
        rig.standIn->scriptAnswer({.pieces = {"a", "b", "c"}});
        QSignalSpy pasted(rig.ai.get(), &AIChatService::piecePasted);
        rig.ask();
        // The first piece clicks at once, writes 0.15 s later, pastes after 0.2 s more.
        QCOMPARE(rig.desktop.keys, QStringList{"click@42"});
        QVERIFY(rig.desktop.clipboardWrites.isEmpty());
        rig.clock.advance(149);
        QVERIFY(rig.desktop.clipboardWrites.isEmpty());
        rig.clock.advance(1);
        QCOMPARE(rig.desktop.clipboardWrites.size(), 1);
        rig.clock.advance(199);
        QCOMPARE(pasted.size(), 0);
        rig.clock.advance(1);
        QCOMPARE(pasted.size(), 1);
        // 0.1 s before the next piece; then 0.02 s to its paste and 0.05 s after it.
        rig.clock.advance(99);
        QCOMPARE(rig.desktop.clipboardWrites.size(), 1);
        rig.clock.advance(1);
        QCOMPARE(rig.desktop.clipboardWrites.size(), 2);
        rig.clock.advance(19);
        QCOMPARE(pasted.size(), 1);
        rig.clock.advance(1);
        QCOMPARE(pasted.size(), 2);
        rig.clock.advance(49);
        QCOMPARE(rig.desktop.clipboardWrites.size(), 2);
        rig.clock.advance(1);
        QCOMPARE(rig.desktop.clipboardWrites.size(), 3);
        rig.clock.advance(20);
        QCOMPARE(pasted.size(), 3);
        QCOMPARE(rig.desktop.keys, (QStringList{"click@42", "ctrl+v@42", "ctrl+v@42", "ctrl+v@42"}));
        QCOMPARE(rig.fieldText(), QStringLiteral("abc"));
    }

    void piecesNeverBecomeHistoryAndTheClipboardComesBack()
    {
        AskAIRig rig;
        rig.desktop.replaceClipboardByUser(QStringLiteral("the user's own"));
        rig.ask();
        rig.type();
        QCOMPARE(rig.fieldText(), QStringLiteral("Hello world"));
        const auto writes = rig.desktop.clipboardWrites;
        QCOMPARE(writes.size(), 3); // two pieces, then the earlier text
        for (int i = 0; i < 2; ++i) {
            QVERIFY(writes[i].data.contains(kTransientType));
            QVERIFY(writes[i].marker);
        }
        QCOMPARE(writes[2].text, QStringLiteral("the user's own"));
        QVERIFY(writes[2].data.contains(kTransientType));
        QVERIFY(!writes[2].marker);
        QCOMPARE(rig.desktop.clipboardText(), QStringLiteral("the user's own"));
    }

    void aCopyMadeMeanwhileStays()
    {
        AskAIRig rig;
        rig.desktop.replaceClipboardByUser(QStringLiteral("before"));
        rig.ask();
        rig.clock.advance(600); // both pieces pasted, the restore not yet due
        QCOMPARE(rig.fieldText(), QStringLiteral("Hello world"));
        rig.desktop.replaceClipboardByUser(QStringLiteral("copied meanwhile"));
        rig.type();
        QCOMPARE(rig.desktop.clipboardText(), QStringLiteral("copied meanwhile"));
    }

    void clicksOnlyIntoTheApplicationAskedFrom_data()
    {
        QTest::addColumn<qint64>("underPointer"); // -1: no display
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("over the editor") << kEditorPid << QStringList{"click@42", "ctrl+v@42", "ctrl+v@42"};
        QTest::newRow("over another application") << kOtherPid << QStringList{"ctrl+v@42", "ctrl+v@42"};
        QTest::newRow("over the desktop") << qint64(0) << QStringList{"ctrl+v@42", "ctrl+v@42"};
        QTest::newRow("pointer unknown") << qint64(-1) << QStringList{"ctrl+v@42", "ctrl+v@42"};
    }
    void clicksOnlyIntoTheApplicationAskedFrom()
    {
        QFETCH(qint64, underPointer);
        QFETCH(QStringList, keys);
        AskAIRig rig;
        if (underPointer < 0)
            rig.pointer.leaveDisplay();
        else
            rig.pointer.pointAt(underPointer);
        rig.ask();
        rig.type();
        QCOMPARE(rig.desktop.keys, keys);
        QCOMPARE(rig.fieldText(), QStringLiteral("Hello world"));
    }

    void anotherWindowInFrontStopsTypingAndKeepsTheAnswer_data()
    {
        QTest::addColumn<int>("switchAfterMs"); // -1: nothing in front when asked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("notice");
        QTest::newRow("before the first paste") << 200 << "" << AIChatService::answerOnClipboardMessage();
        QTest::newRow("between pieces") << 360 << "one " << AIChatService::answerOnClipboardMessage();
        // Nothing to type into (this program's own window was in front): the
        // answer never goes to whatever is in front when it arrives.
        QTest::newRow("no application asked from") << -1 << "" << AIChatService::noTargetMessage();
    }
    void anotherWindowInFrontStopsTypingAndKeepsTheAnswer()
    {
        QFETCH(int, switchAfterMs);
        QFETCH(QString, typed);
        QFETCH(QString, notice);
        AskAIRig rig;
        rig.standIn->scriptAnswer({.pieces = {"one ", "two ", "three"}});
        if (switchAfterMs < 0) {
            const int before = rig.completions;
            rig.ai->send(QStringLiteral("hi"), std::nullopt, [&rig] { ++rig.completions; });
            QTRY_VERIFY_WITH_TIMEOUT(rig.completions > before, 10000);
        } else {
            rig.ask();
            rig.clock.advance(switchAfterMs);
            rig.desktop.applications().setFrontmost(kOtherPid);
        }
        rig.type();
        QCOMPARE(rig.fieldText(), typed);
        for (const QString &key : rig.desktop.keys)
            QVERIFY2(!key.endsWith(QLatin1String("@77")), qPrintable(key));
        QCOMPARE(rig.desktop.clipboardText(), QStringLiteral("one two three"));
        // Kept in the history as text this program typed.
        QVERIFY(rig.desktop.clipboard().marker);
        QVERIFY(!rig.desktop.clipboard().data.contains(kTransientType));
        QCOMPARE(rig.ai->error(), notice);
    }

    void terminalsPasteWithShift()
    {
        AskAIRig rig;
        rig.ai = std::make_unique<AIChatService>(AIChatService::Services{
            rig.settings, rig.clock, rig.pasteboard, rig.keys, rig.pointer, rig.desktop.applications(),
            [&rig] { return rig.endpoint; }, [](const RunningApplication &app) { return app.pid == kEditorPid; }});
        rig.ask();
        rig.type();
        QCOMPARE(rig.desktop.keys, (QStringList{"click@42", "ctrl+shift+v@42", "ctrl+shift+v@42"}));
    }

    void aSecondQuestionDropsTheFirstAnswersUntypedPieces()
    {
        AskAIRig rig;
        rig.standIn->scriptAnswer({.pieces = {"1", "2", "3", "4"}});
        rig.standIn->scriptAnswer({.pieces = {"x", "y"}});
        rig.ask(QStringLiteral("first"));
        rig.clock.advance(455); // the first piece pasted, the second written, not yet pasted
        QCOMPARE(rig.fieldText(), QStringLiteral("1"));
        rig.ask(QStringLiteral("second"));
        rig.type();
        // The piece in progress is finished; "3", "4" are dropped; the new answer clicks again.
        QCOMPARE(rig.fieldText(), QStringLiteral("12xy"));
        QCOMPARE(rig.desktop.keys.count(QStringLiteral("click@42")), 2);
        QCOMPARE(rig.ai->streamedText(), QStringLiteral("xy"));
        QCOMPARE(rig.ai->lastPrompt(), QStringLiteral("second"));
    }

    void aCancelledRequestsLateEndLeavesTheNextAlone()
    {
        AskAIRig rig;
        rig.service.state().addFailure(askAIFailure(200, {}, devservice::FailureAction::Stall));
        rig.ai->send(QStringLiteral("first"), rig.desktop.applications().frontmost(), [&rig] { ++rig.completions; });
        QTRY_COMPARE(rig.service.state().requestsTo("POST", "/ai/chat").size(), 1);
        rig.service.state().addFailure(askAIFailure(200, {}, devservice::FailureAction::Stall));
        int second = 0;
        rig.ai->send(QStringLiteral("second"), rig.desktop.applications().frontmost(), [&second] { ++second; });
        QCOMPARE(rig.completions, 1); // the first ended once, when it was replaced
        QTRY_COMPARE(rig.service.state().requestsTo("POST", "/ai/chat").size(), 2);
        QTest::qWait(50);
        QVERIFY(rig.ai->isStreaming());
        rig.ai->cancel();
        QCOMPARE(second, 1);
        QCOMPARE(rig.completions, 1);
        QVERIFY(!rig.ai->isStreaming());
    }

    void theDeviceIdIsKept()
    {
        AskAIRig rig;
        rig.ask();
        rig.ai = rig.makeService(); // a new run over the same settings
        rig.ask();
        QCOMPARE(rig.standIn->deviceIds.size(), 2);
        QCOMPARE(rig.standIn->deviceIds[0].size(), 36);
        QCOMPARE(rig.standIn->deviceIds[0], rig.standIn->deviceIds[1]);
        QCOMPARE(settings::read(rig.settings, clipboardsettings::kAskAIDeviceID), rig.standIn->deviceIds[0]);
        settings::remove(rig.settings, clipboardsettings::kAskAIDeviceID);
        rig.ask();
        QVERIFY(rig.standIn->deviceIds[2] != rig.standIn->deviceIds[0]);
    }
};

VANTORIX_TEST(AIChatServiceTest)
#include "tst_AIChatService.moc"
