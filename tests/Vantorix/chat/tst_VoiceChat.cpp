// A spoken chat message over HTTP: the request's bytes, what each kind of
// answer means, and the whole take through a view model on a hand-driven clock.

#include "chat/VoiceChatForm.h"
#include "pipeline/DictationFeedback.h"
#include "chat/VoiceChatOverHTTP.h"
#include "chat/VoiceChatReply.h"

#include "pipeline/ChatTakeAnswers.h"

#include "Vantorix/pipeline/ViewModelHarness.h"
#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString kChatBoundary = QStringLiteral("BOUNDARY-1");

QByteArray textPart(const char *name, const QByteArray &value)
{
    return "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"" + QByteArray(name) + "\"\r\n\r\n" + value + "\r\n";
}

voicechat::Fields sampleFields()
{
    voicechat::Fields f;
    f.deviceId = "dev-1";
    f.requestId = "0E9C1C56-1D4B-4E47-8B5A-0F1E2D3C4B5A";
    f.model = "nova-2";
    f.selectedLanguage = "en";
    f.selectedTranslationLanguage = "de";
    f.dictationLanguages = {"en", "fr"};
    f.activeApp = "Editor";
    f.dictionaryJSON = "[]";
    f.chatModel = "chat-x";
    f.history = {ChatMessage("user", "hi"), ChatMessage("assistant", "hello")};
    return f;
}

HTTPAnswerInput replyOf(int status, const QByteArray &body)
{
    HTTPAnswerInput in;
    in.status = status;
    if (!body.isNull())
        in.data = body;
    return in;
}

// The program's chat side over a view model harness.
struct VoiceChatRig {
    harness::Harness h;
    QList<harness::Post> posts;
    bool signedIn = true;
    VoiceChatOverHTTP sender{sources()};

    VoiceChatRig()
    {
        sender.attach(*h.vm);
        h.roles.voiceChat = [this](const QString &file, const PendingNetworkRequest &r) {
            return sender.send(file, r);
        };
        h.vm->preferences().setUseWebSocket(false);
        h.vm->prepareTake(RecordingMode::ChatCompletion);
    }
    VoiceChatOverHTTP::Sources sources()
    {
        VoiceChatOverHTTP::Sources s;
        s.deviceID = [] { return QStringLiteral("dev-1"); };
        s.authorizedRequest = [this](const QString &path, const QString &) {
            if (!signedIn)
                throw std::runtime_error("No access token");
            return QNetworkRequest(QUrl("http://127.0.0.1:9" + path));
        };
        s.defaultChatModel = [] { return QStringLiteral("chat-x"); };
        s.frontmostApplicationName = [] { return QStringLiteral("Editor"); };
        s.boundary = [] { return kChatBoundary; };
        s.post = [this](const QNetworkRequest &r, const QByteArray &b, HTTPCompletion c) {
            auto call = std::make_shared<harness::FakeCall>();
            posts << harness::Post{r, b, std::move(c), call};
            return call;
        };
        return s;
    }
    // Records a chat take and lets it reach the request.
    QString sendTake()
    {
        const QString file = h.take(2.0);
        h.vm->stopRecordingAndTranscribe();
        (void)QTest::qWaitFor([this] { return !posts.isEmpty() || !h.completions.isEmpty(); }, 5000);
        return file;
    }
};

} // namespace

class VoiceChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstAttemptBodyIsByteExact()
    {
        const QByteArray body = voicechat::formBody(kChatBoundary, sampleFields(), "RIFF");
        const QByteArray expected =
            textPart("device_id", "dev-1") + textPart("request_id", "0E9C1C56-1D4B-4E47-8B5A-0F1E2D3C4B5A")
            + textPart("model", "nova-2") + textPart("language", "en") + textPart("languages", "en,fr")
            + textPart("keep_filler_words", "false") + textPart("active_app", "Editor") + textPart("dictionary", "[]")
            + textPart("chat_mode", "true") + textPart("enable_functions", "true") + textPart("chat_model", "chat-x")
            + textPart("chat_context", "You are a helpful assistant. Provide concise and accurate responses.")
            + textPart(
                "chat_messages",
                R"([{"content":"You are a helpful assistant. Provide concise and accurate responses.","role":"system"},)"
                R"({"content":"hi","role":"user"},{"content":"hello","role":"assistant"}])")
            + "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"\r\n"
              "Content-Type: audio/wav\r\n\r\nRIFF\r\n--BOUNDARY-1--\r\n";
        QCOMPARE(body, expected);
    }

    void retryBodyLeavesAnEmptyTriggerOut()
    {
        voicechat::Fields f = sampleFields();
        f.translationEnabled = true;
        f.retryCount = 1;
        f.retryTrigger = QString();
        f.customPrompt = "Be brief";
        f.prompt = "MUST translate to German";
        f.history.clear();
        const QByteArray body = voicechat::formBody(kChatBoundary, f, "RIFF");
        const QByteArray expected = textPart("device_id", "dev-1")
            + textPart("request_id", "0E9C1C56-1D4B-4E47-8B5A-0F1E2D3C4B5A") + textPart("model", "nova-2")
            + textPart("language", "de") + textPart("keep_filler_words", "false") + textPart("active_app", "Editor")
            + textPart("prompt", "MUST translate to German") + textPart("dictionary", "[]")
            + textPart("attempt_number", "2") + textPart("is_retry", "true") + textPart("chat_mode", "true")
            + textPart("enable_functions", "true") + textPart("chat_model", "chat-x")
            + textPart("chat_context", "Be brief")
            + textPart("chat_messages", R"([{"content":"Be brief","role":"system"}])")
            + "--BOUNDARY-1\r\nContent-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"\r\n"
              "Content-Type: audio/wav\r\n\r\nRIFF\r\n--BOUNDARY-1--\r\n";
        QCOMPARE(body, expected);
    }

    void replies_data()
    {
        QTest::addColumn<int>("status"); // 0: a transport error
        QTest::addColumn<QByteArray>("body"); // null: no body
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("errorMessage");
        QTest::addColumn<QString>("transcriptionText");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<QString>("upgradeMessage"); // empty: no upgrade window
        QTest::addColumn<QString>("upgradeURL");
        const QString pricing = voicechat::pricingPageURL();
        const QString connect = voicechat::connectPageURL();
        const QString failed = "Chat completion failed";
        QTest::newRow("a transport error") << 0 << QByteArray() << false << "timed out"
                                           << "Error: timed out" << failed << ""
                                           << "";
        QTest::newRow("c quota, plain") << 429 << QByteArray() << false << "Daily limit reached"
                                        << "Daily limit reached"
                                        << "Quota exceeded"
                                        << "Daily limit reached. Upgrade to premium for unlimited transcriptions!"
                                        << pricing;
        QTest::newRow("c quota, detailed")
            << 429 << QByteArray(R"({"detail":{"message":"Limit hit","upgrade_url":"https:\/\/shop.example/up"}})")
            << false << "Limit hit"
            << "Quota exceeded"
            << "Daily limit reached"
            << "Limit hit"
            << "https://shop.example/up";
        QTest::newRow("c quota, address not http(s)")
            << 429 << QByteArray("{\"detail\":{\"message\":\"Limit hit\",\"upgrade_url\":\"javascript:alert(1)\"}}")
            << false << "Limit hit"
            << "Quota exceeded"
            << "Daily limit reached"
            << "Limit hit" << pricing;
        QTest::newRow("c quota, detail without message")
            << 429 << QByteArray(R"({"detail":{"upgrade_url":"https:\/\/x.example"}})") << false
            << "Daily limit reached"
            << "Daily limit reached"
            << "Quota exceeded"
            << "Daily limit reached. Upgrade to premium for unlimited transcriptions!" << pricing;
        QTest::newRow("d sign-in, detailed")
            << 401 << QByteArray(R"({"detail":{"message":"Connect","upgrade_url":"https:\/\/web.example/c"}})") << false
            << "Connect"
            << "Authentication required"
            << "Login required"
            << "Connect"
            << "https://web.example/c";
        QTest::newRow("d sign-in, no address")
            << 401 << QByteArray(R"({"detail":{"message":"Connect"}})") << false << "Authentication required"
            << "Authentication required"
            << "Login required"
            << "Please connect the Vantorix app on this computer to your web account at " + connect << connect;
        QTest::newRow("d sign-in, file address")
            << 401 << QByteArray(R"({"detail":{"message":"Connect","upgrade_url":"file:\/\/\/etc\/passwd"}})") << false
            << "Connect"
            << "Authentication required"
            << "Login required"
            << "Connect" << connect;
        QTest::newRow("e server error") << 500 << QByteArray("{}") << false << "Server error (500)"
                                        << "Server error (500)"
                                        << "Server error"
                                        << ""
                                        << "";
        QTest::newRow("e status 204") << 204 << QByteArray() << false << "Server error (204)"
                                      << "Server error (204)"
                                      << "Server error"
                                      << ""
                                      << "";
        QTest::newRow("f no body") << 200 << QByteArray() << false << "No data received"
                                   << "No data received" << failed << ""
                                   << "";
        QTest::newRow("h not an object") << 200 << QByteArray("[1]") << false << "Invalid response format"
                                         << "Invalid response format" << failed << ""
                                         << "";
        QTest::newRow("i empty object") << 200 << QByteArray("{}") << false << "Empty transcription"
                                        << "No speech detected" << failed << ""
                                        << "";
        QTest::newRow("j no chat answer")
            << 200 << QByteArray(R"({"text":"what time","chat_response":""})") << false << "Chat response missing"
            << "what time"
            << "Transcription complete (chat response missing)"
            << ""
            << "";
        QTest::newRow("k answer") << 200 << QByteArray(R"({"text":"what time","chat_response":"Noon."})") << true << ""
                                  << "Noon."
                                  << ""
                                  << ""
                                  << "";
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, answered);
        QFETCH(QString, errorMessage);
        QFETCH(QString, transcriptionText);
        QFETCH(QString, statusLine);
        QFETCH(QString, upgradeMessage);
        QFETCH(QString, upgradeURL);
        HTTPAnswerInput in = replyOf(status, body);
        if (status == 0) {
            in.errorText = QStringLiteral("timed out");
            in.isHTTP = false;
        }
        const ChatTakeOutcome o = voicechat::classifyReply(in);
        QCOMPARE(o.answered, answered);
        if (answered) {
            QCOMPARE(o.answer, transcriptionText);
            return;
        }
        QCOMPARE(o.errorMessage, errorMessage);
        QCOMPARE(o.transcriptionText.value_or(QString()), transcriptionText);
        QCOMPARE(o.statusLine, statusLine);
        QCOMPARE(o.upgrade.has_value(), !upgradeMessage.isEmpty());
        if (o.upgrade) {
            QCOMPARE(o.upgrade->message, upgradeMessage);
            QCOMPARE(o.upgrade->upgradeURL, upgradeURL);
        }
    }

    void quotaPassesOnlyIntegerUsage()
    {
        const auto o = voicechat::classifyReply(
            replyOf(429, R"({"detail":{"message":"m","current_usage":"12","limit":100}})"));
        QVERIFY(!o.upgrade->usage);
        QCOMPARE(o.upgrade->limit, std::optional<qint64>(100));
    }

    void functionCallsNeedAllFourMembers()
    {
        const auto o = voicechat::classifyReply(
            replyOf(200, R"({"text":"t","chat_response":"a","has_function_calls":true,
            "function_calls":[{"name":"send_email","arguments":{},"result":"sent","status":"completed"},
                              {"name":"no_result","arguments":{},"status":"completed"},
                              {"name":"failed","arguments":{},"result":"x","status":"failed"}],
            "recording_command":{"recording_id":"r1"}})"));
        QVERIFY(o.hasFunctionCalls);
        QCOMPARE(o.functionCalls.size(), 2);
        QCOMPARE(o.functionCalls.at(1).status, QStringLiteral("failed"));
        QCOMPARE(o.recordingCommand->value("recording_id").toString(), QStringLiteral("r1"));
        const auto off = voicechat::classifyReply(replyOf(
            200,
            R"({"text":"t","chat_response":"a","has_function_calls":false,"function_calls":[{"name":"n","arguments":{},"result":"r","status":"completed"}]})"));
        QVERIFY(off.functionCalls.isEmpty());
    }

    void toastDurations_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("seconds");
        QTest::newRow("10") << 10 << 2.0;
        QTest::newRow("50") << 50 << 3.45;
        QTest::newRow("60") << 60 << 3.9;
        QTest::newRow("120") << 120 << 5.0;
    }
    void toastDurations()
    {
        QFETCH(int, length);
        QFETCH(double, seconds);
        QVERIFY(qFuzzyCompare(ChatTakeAnswers::toastSeconds(QString(length, QLatin1Char('x'))), seconds));
    }

    void answeredTakeIsPastedWithItsEffects()
    {
        VoiceChatRig rig;
        rig.h.vm->appendToConversation("user", "earlier");
        const QString file = rig.sendTake();
        QCOMPARE(rig.posts.size(), 1);
        const harness::Post &post = rig.posts.first();
        const QString requestId = rig.h.vm->take().pendingNetworkRequest->id.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(post.request.rawHeader("X-Vantorix-Request-Id"), requestId.toUtf8());
        QCOMPARE(post.request.transferTimeout(), 90000);
        QVERIFY(post.hasPart("chat_mode", "true"));
        QVERIFY(post.hasPart("request_id", requestId));
        QVERIFY(post.body.contains(R"({"content":"earlier","role":"user"})"));
        QVERIFY(rig.h.vm->hasHTTPTask(rig.h.vm->take().pendingNetworkRequest->id));
        bool pastedAsChat = false;
        QObject::connect(rig.h.vm.get(), &ContentViewModel::transcriptionCompleted, rig.h.vm.get(),
                         [&](const QString &) { pastedAsChat = rig.h.vm->take().isVoiceToChat; });
        post.complete(replyOf(200, R"({"text":"plan my day","chat_response":"Here is your plan.",
            "has_function_calls":true,"function_calls":[{"name":"calendar","arguments":{},"result":"3 events","status":"completed"}],
            "recording_command":{"recording_id":"r9"}})"));
        QCOMPARE(rig.h.completions, QStringList{"Here is your plan."});
        QVERIFY(pastedAsChat);
        QVERIFY(!rig.h.vm->take().isVoiceToChat);
        QCOMPARE(rig.h.vm->transcriptionText(), QStringLiteral("Here is your plan."));
        QCOMPARE(rig.h.vm->permissionStatusMessage(), QStringLiteral("Chat with functions complete"));
        QVERIFY(!rig.h.vm->isTranscribing());
        QVERIFY(!QFile::exists(file));
        QVERIFY(rig.h.eventNames().contains("vantorix.client.response.received"));
        const QList<ChatMessage> history = rig.h.vm->conversationHistory();
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.at(1).content, QStringLiteral("plan my day"));
        QCOMPARE(history.at(2).role, QStringLiteral("assistant"));
        QCOMPARE(rig.h.roles.recordingModeCalls.size(), 1);
        QCOMPARE(rig.h.roles.recordingModeCalls.first().second.value("recording_command").toMap().value("recording_id"),
                 QVariant("r9"));
        rig.h.settle();
        QVERIFY(rig.h.vm->showToast());
        QVERIFY(rig.h.vm->toastMessage().endsWith(QStringLiteral(": 3 events")));
        // A second answer for the same take changes nothing.
        post.complete(replyOf(200, R"({"text":"x","chat_response":"again"})"));
        QCOMPARE(rig.h.completions.size(), 1);
    }

    void failedTakeReportsOnceAndPastesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<bool>("upgrade");
        QTest::addColumn<int>("historyAdded");
        QTest::newRow("quota") << 429 << QByteArray() << "Quota exceeded" << true << 0;
        QTest::newRow("sign-in") << 401 << QByteArray() << "Login required" << true << 0;
        QTest::newRow("server error") << 502 << QByteArray() << "Server error" << false << 0;
        QTest::newRow("no chat answer") << 200 << QByteArray(R"({"text":"words"})")
                                        << "Transcription complete (chat response missing)" << false << 1;
    }
    void failedTakeReportsOnceAndPastesNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, statusLine);
        QFETCH(bool, upgrade);
        QFETCH(int, historyAdded);
        VoiceChatRig rig;
        std::optional<UpgradePrompt> window;
        rig.h.notifications.observe(kShowUpgradeWindow, rig.h.vm.get(), [&](const UpgradePrompt &p) { window = p; });
        const QString file = rig.sendTake();
        rig.posts.first().complete(replyOf(status, body));
        QCOMPARE(rig.h.completions, QStringList{QString()});
        QCOMPARE(rig.h.vm->permissionStatusMessage(), statusLine);
        QVERIFY(!rig.h.vm->take().pendingNetworkRequest);
        QVERIFY(!rig.h.vm->take().isVoiceToChat);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(rig.h.eventNames().count("vantorix.client.response.failed"), 1);
        QCOMPARE(rig.h.event("vantorix.client.response.failed").value("mode").toString(), QStringLiteral("voice_chat"));
        QCOMPARE(rig.h.vm->conversationHistory().size(), historyAdded);
        rig.h.settle();
        QCOMPARE(window.has_value(), upgrade);
    }

    void signedOutTakeEndsWithoutSending()
    {
        VoiceChatRig rig;
        rig.signedIn = false;
        const QString file = rig.sendTake();
        QTRY_COMPARE(rig.h.completions, QStringList{QString()});
        QVERIFY(rig.posts.isEmpty());
        QCOMPARE(rig.h.vm->permissionStatusMessage(), QStringLiteral("Please sign in"));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(rig.h.eventNames().count("vantorix.client.response.failed"), 1);
    }

    void cancelledTakeIsNeverSent()
    {
        VoiceChatRig rig;
        rig.h.take(2.0);
        rig.h.vm->stopRecordingAndTranscribe();
        rig.h.vm->cancelRecording();
        rig.h.settle();
        QTest::qWait(50);
        rig.h.settle();
        QVERIFY(rig.posts.isEmpty());
    }

    void lateAnswerAfterCancelChangesNothing()
    {
        VoiceChatRig rig;
        rig.sendTake();
        QCOMPARE(rig.posts.size(), 1);
        rig.h.vm->cancelRecording();
        QVERIFY(rig.posts.first().call->cancelled);
        rig.h.settle();
        const QString status = rig.h.vm->permissionStatusMessage();
        rig.posts.first().complete(replyOf(200, R"({"text":"x","chat_response":"late"})"));
        QVERIFY(rig.h.completions.isEmpty() || rig.h.completions == QStringList{QString()});
        QCOMPARE(rig.h.vm->permissionStatusMessage(), status);
        QVERIFY(!rig.h.eventNames().contains("vantorix.client.response.failed"));
    }
};

VANTORIX_TEST(VoiceChatTest)
#include "tst_VoiceChat.moc"
