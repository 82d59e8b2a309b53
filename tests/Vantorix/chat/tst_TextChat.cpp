// A typed chat message through a view model: the request it sends, how each
// kind of reply ends, the short conversation, and that an answer is never
// typed into another application.

#include "chat/TextChat.h"

#include "pipeline/DictationFeedback.h"
#include "Vantorix/pipeline/ViewModelHarness.h"
#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

struct TextChatRig {
    harness::Harness h;
    bool signedIn = true;
    QList<QPair<QNetworkRequest, QJsonObject>> sent;
    // Each request is answered with the next reply here (default: an echo).
    QList<HTTPAnswerInput> replies;
    TextChat chat{*h.vm, sources()};

    TextChat::Sources sources()
    {
        TextChat::Sources s;
        s.isSignedIn = [this] { return signedIn; };
        s.authorizedRequest = [](const QString &path, const QString &) {
            return QNetworkRequest(QUrl("http://127.0.0.1:9" + path));
        };
        s.post = [this](QNetworkRequest request, QByteArray body) { return answer(std::move(request), body); };
        s.deviceID = [] { return QStringLiteral("dev-1"); };
        s.defaultChatModel = [] { return QStringLiteral("chat-x"); };
        return s;
    }
    QCoro::Task<HTTPAnswerInput> answer(QNetworkRequest request, QByteArray body)
    {
        const QJsonObject object = QJsonDocument::fromJson(body).object();
        sent.append({request, object});
        if (!replies.isEmpty())
            co_return replies.takeFirst();
        co_return harness::ok(
            QJsonDocument(QJsonObject{{"response", "re: " + object.value("message").toString()}}).toJson());
    }
};

} // namespace

class TextChatTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seventhSendCarriesSixMessages()
    {
        TextChatRig rig;
        for (int i = 1; i <= 7; ++i)
            rig.chat.sendChatMessage(QString::number(i));
        QCOMPARE(rig.sent.size(), 7);
        const QJsonObject last = rig.sent.last().second;
        const QJsonArray messages = last.value("messages").toArray();
        QCOMPARE(messages.size(), 6);
        QCOMPARE(messages.first().toObject().value("role").toString(), QStringLiteral("system"));
        QCOMPARE(messages.at(1).toObject().value("content").toString(), QStringLiteral("5"));
        QCOMPARE(messages.last().toObject().value("content").toString(), QStringLiteral("7"));
        QCOMPARE(last.value("message").toString(), QStringLiteral("7"));
        QCOMPARE(rig.h.vm->conversationHistory().size(), 5);
        QCOMPARE(rig.h.vm->conversationHistory().first().content, QStringLiteral("re: 5"));
        QCOMPARE(rig.h.vm->conversationHistory().last().content, QStringLiteral("re: 7"));
        // The request id is the header's, upper case.
        QCOMPARE(rig.sent.last().first.rawHeader("X-Vantorix-Request-Id"),
                 last.value("request_id").toString().toUtf8());
        QCOMPARE(last.value("request_id").toString(), last.value("request_id").toString().toUpper());
        QCOMPARE(last.value("model").toString(), QStringLiteral("chat-x"));
    }

    void promptIsTheSystemMessageAndTheContext_data()
    {
        QTest::addColumn<QString>("customPrompt");
        QTest::addColumn<QString>("sent");
        QTest::newRow("default") << ""
                                 << "You are a helpful assistant. Provide concise and accurate responses.";
        QTest::newRow("custom") << "Answer in French."
                                << "Answer in French.";
    }
    void promptIsTheSystemMessageAndTheContext()
    {
        QFETCH(QString, customPrompt);
        QFETCH(QString, sent);
        TextChatRig rig;
        rig.h.vm->preferences().setCustomPrompt(customPrompt);
        rig.chat.sendChatMessage("hi");
        const QJsonObject body = rig.sent.first().second;
        QCOMPARE(body.value("context").toString(), sent);
        QCOMPARE(body.value("messages").toArray().first().toObject().value("content").toString(), sent);
    }

    void replies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<int>("historySize");
        const QString failed = "Chat completion failed";
        QTest::newRow("detail with empty response")
            << 400 << QByteArray(R"({"response":"","detail":"Model busy"})") << "Error: Model busy" << failed << 1;
        QTest::newRow("error object") << 500 << QByteArray(R"({"error":{"message":"quota"}})") << "API Error: quota"
                                      << failed << 1;
        QTest::newRow("error object without message")
            << 500 << QByteArray(R"({"error":{}})") << "API Error: Unknown error" << failed << 1;
        QTest::newRow("error as text") << 500 << QByteArray(R"({"error":"boom"})") << "Failed to parse chat response"
                                       << failed << 1;
        QTest::newRow("not an object") << 200 << QByteArray("[]") << "Invalid JSON response" << failed << 1;
        QTest::newRow("no body") << 200 << QByteArray() << "No response received" << failed << 1;
        QTest::newRow("500 with a response is a success") << 500 << QByteArray(R"({"response":"Fine."})") << "Fine."
                                                          << "Chat completion complete" << 2;
        QTest::newRow("calls flag off") << 200 << QByteArray(R"({"response":"ok","has_function_calls":false,
                                               "function_calls":[{"name":"a","arguments":{},"result":"r","status":"completed"}]})")
                                        << "ok"
                                        << "Chat completion complete" << 2;
    }
    void replies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, statusLine);
        QFETCH(int, historySize);
        TextChatRig rig;
        HTTPAnswerInput reply;
        reply.status = status;
        if (!body.isEmpty())
            reply.data = body;
        rig.replies << reply;
        rig.chat.sendChatMessage("question");
        QCOMPARE(rig.h.vm->transcriptionText(), text);
        QCOMPARE(rig.h.vm->permissionStatusMessage(), statusLine);
        QVERIFY(!rig.h.vm->isTranscribing());
        QVERIFY(!rig.h.vm->hasFunctionCalls());
        QCOMPARE(rig.h.vm->conversationHistory().size(), historySize);
        QCOMPARE(rig.h.completions, QStringList{QString()});
    }

    void typedAnswerIsNeverPasted()
    {
        TextChatRig rig;
        // A voice chat's flag still standing must not make a typed answer paste.
        TakeStateDriver::take(*rig.h.vm).isVoiceToChat = true;
        rig.replies << harness::ok(R"({"response":"Done.","has_function_calls":true,
            "function_calls":[{"name":"send_email","arguments":{},"result":"sent to Ana","status":"completed"}],
            "recording_command":{"recording_id":"r2"}})");
        rig.chat.sendChatMessage("email Ana");
        QCOMPARE(rig.h.completions, QStringList{QString()});
        QCOMPARE(rig.h.vm->permissionStatusMessage(), QStringLiteral("Chat with functions complete"));
        QCOMPARE(rig.h.roles.recordingModeCalls.size(), 1);
        rig.h.settle();
        QVERIFY(rig.h.vm->toastMessage().endsWith(QStringLiteral(": sent to Ana")));
        QVERIFY(!rig.h.eventNames().contains("vantorix.client.response.received"));
        QVERIFY(rig.h.events.isEmpty()); // no telemetry for a typed chat
    }

    void signedOutSendsNothing()
    {
        TextChatRig rig;
        rig.signedIn = false;
        QList<UpgradePrompt> windows;
        QObject context;
        rig.h.notifications.observe(kShowUpgradeWindow, &context, [&](const UpgradePrompt &p) { windows << p; });
        rig.chat.sendChatMessage("hello");
        rig.chat.sendChatMessage(QString());
        QVERIFY(rig.sent.isEmpty());
        QCOMPARE(rig.h.vm->permissionStatusMessage(), QStringLiteral("Please sign in to use chat"));
        QVERIFY(rig.h.vm->conversationHistory().isEmpty());
        QVERIFY(rig.h.completions.isEmpty());
        rig.h.settle();
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first().message,
                 QStringLiteral(
                     "Please connect the Vantorix app on this computer to your web account to use chat features."));
        QVERIFY(windows.first().upgradeUrl.endsWith("/vantorix/connect"));
    }
};

VANTORIX_TEST(TextChatTest)
#include "tst_TextChat.moc"
