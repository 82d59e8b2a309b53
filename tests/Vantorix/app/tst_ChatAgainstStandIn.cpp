// A take recorded with the chat keys, through the program's own wiring
// against the stand-in: the service hears the take as a chat message over
// HTTP and its answer is typed into the focused field, with the functions it
// ran, its recording command and the refusals that open the upgrade window.

#include "support/StandInDictation.h"

#include "pipeline/DictationFeedback.h"
#include "app/ChatWiring.h"
#include "app/RecordingModesWiring.h"
#include "api/APIService.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chat/TextChat.h"
#include "floatingbar/EmployeeChatSelection.h"
#include "floatingbar/WindowManager.h"
#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QJsonArray>
#include <QJsonDocument>

using devservice::ChatScript;
using devservice::FailureAction;
using devservice::FailureRule;

class ChatAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    // A chat take of the whole file, the socket off unless asked for.
    QString chatTake(bool overSocket = false)
    {
        rig->beginTake(1.5);
        rig->vm().preferences().setUseWebSocket(overSocket);
        rig->vm().prepareTake(RecordingMode::ChatCompletion);
        return rig->recordWholeFile();
    }

private Q_SLOTS:
    void chatAnswerIsTypedIntoTheField()
    {
        rig->state().scriptTranscription(QStringLiteral("what is on my calendar"));
        ChatScript script;
        script.reply = QStringLiteral("You have two meetings today.");
        script.functionCalls = QJsonArray{QJsonObject{{"name", "list_events"},
                                                      {"arguments", QJsonObject{{"day", "today"}}},
                                                      {"result", "2 events"},
                                                      {"status", "completed"}}};
        rig->state().scriptChat(script);
        const QString file = chatTake();
        QVERIFY(!file.isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"You have two meetings today."});

        const auto uploads = rig->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().formFields.value("chat_mode"), QStringLiteral("true"));
        QCOMPARE(uploads.first().formFields.value("request_id").toUtf8(),
                 uploads.first().header("X-Vantorix-Request-Id"));
        QVERIFY(!QFile::exists(file));
        QVERIFY(rig->clientEventNames().contains("vantorix.client.response.received"));
        QCOMPARE(rig->vm().permissionStatusMessage(), QStringLiteral("Chat with functions complete"));
        QCOMPARE(rig->shell->chat->recordingModes->recordingModeRequests(), 1);
        QTRY_VERIFY(rig->vm().toastMessage().endsWith(QStringLiteral(": 2 events")));
        const QList<ChatMessage> history = rig->vm().conversationHistory();
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.first().content, QStringLiteral("what is on my calendar"));
    }

    // The answer's recording command reaches the recording modes and, once the
    // answer is typed, starts the active recording mode's take.
    void recordingCommandStartsTheRecordingModeAfterTheAnswer()
    {
        rig->state().scriptTranscription(QStringLiteral("record the standup"));
        ChatScript script;
        script.reply = QStringLiteral("Recording the standup.");
        script.recordingCommand = QJsonObject{{"recording_id", "rec-7"}, {"title", "Standup"}};
        rig->state().scriptChat(script);
        const QString file = chatTake();
        QVERIFY(!file.isEmpty());
        // The recording is a take of its own, named by the (hand-driven) clock.
        rig->clock().advance(1);
        QTRY_COMPARE(rig->pasted(), QStringList{"Recording the standup."});
        const wiring::ProgramRecordingModes &modes = *rig->shell->chat->recordingModes;
        QCOMPARE(modes.recordingModeRequests(), 1);
        QCOMPARE(modes.lastRecordingModeData().value("recording_command").toMap().value("recording_id"),
                 QVariant("rec-7"));
        QTRY_VERIFY(rig->vm().isActiveRecordingMode());
        QTRY_VERIFY(rig->vm().isRecording());
        QCOMPARE(rig->vm().take().activeRecordingTitle, std::optional<QString>("Standup"));
        QVERIFY(!QFile::exists(file));
    }

    // A model's text switch offers the recording, and the answer is typed,
    // kept in the conversation and shown without the switch.
    void textSwitchIsNeverTyped()
    {
        rig->state().scriptTranscription(QStringLiteral("record the review"));
        ChatScript script;
        script.reply = QStringLiteral("I can record it.\n__RECORDING_MODE_ACTIVATE__:rec-3:standard:Review:");
        rig->state().scriptChat(script);
        rig->beginTake(1.5);
        wiring::ProgramRecordingModes &modes = *rig->shell->chat->recordingModes;
        QString offered;
        modes.activeRecording().setAskToRecord([&](const QString &title, std::function<void()>) { offered = title; });
        rig->vm().preferences().setUseWebSocket(false);
        rig->vm().prepareTake(RecordingMode::ChatCompletion);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"I can record it."});
        QCOMPARE(offered, QStringLiteral("Review"));
        QCOMPARE(rig->vm().conversationHistory().last().content, QStringLiteral("I can record it."));
        QCOMPARE(rig->vm().transcriptionText(), QStringLiteral("I can record it."));
        modes.activeRecording().setAskToRecord({});
    }

    void silentSocketRetriesOverHTTP()
    {
        rig->state().scriptTranscription(QStringLiteral("hello"));
        rig->state().scriptChat(ChatScript{QStringLiteral("Hi there.")});
        rig->beginTake(1.5);
        rig->socket->silentAfterStop = true;
        rig->vm().prepareTake(RecordingMode::ChatCompletion);
        QVERIFY(!rig->recordWholeFile().isEmpty());
        rig->advance(30000);
        QTRY_COMPARE(rig->pasted(), QStringList{"Hi there."});
        const auto uploads = rig->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().formFields.value("is_retry"), QStringLiteral("true"));
        QCOMPARE(uploads.first().formFields.value("attempt_number"), QStringLiteral("2"));
        QVERIFY(!uploads.first().formFields.value("retry_trigger").isEmpty());
    }

    // A typed message goes to the chat route with its context and request id,
    // which the stand-in checks; its answer shows, and nothing is typed.
    void typedMessageIsAnsweredAndNotTyped()
    {
        rig->beginTake(1.5);
        ChatScript script;
        script.reply = QStringLiteral("Sure, done.");
        rig->state().scriptChat(script);
        rig->shell->chat->textChat->sendChatMessage(QStringLiteral("remind me at five"));
        QTRY_COMPARE(rig->vm().transcriptionText(), QStringLiteral("Sure, done."));
        QCOMPARE(rig->vm().permissionStatusMessage(), QStringLiteral("Chat completion complete"));
        QVERIFY(rig->pasted().isEmpty());
        const auto requests = rig->state().requestsTo("POST", "/vantorix/chat");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().status, 200);
        QCOMPARE(requests.first().json().value("context").toString(),
                 QStringLiteral("You are a helpful assistant. Provide concise and accurate responses."));
        QCOMPARE(rig->vm().conversationHistory().size(), 2);
    }

    // The floating chat's employee is the store's: a choice made there is the
    // store's selection, and marking read reaches the store's file.
    void floatingChatSelectsFromTheStore()
    {
        rig->beginTake(1.5);
        EmployeeChatStore &store = *rig->shell->chat->store;
        QList<AIEmployee> employees = store.employees();
        employees[1].unreadCount = 3;
        store.setEmployees(employees);
        EmployeeChatSelection &selection = rig->shell->surfaces->windowManager->employees();
        selection.setSelectedEmployeeId(QStringLiteral("default-sofia"));
        QCOMPARE(store.selectedEmployee()->id, QStringLiteral("default-sofia"));
        selection.markRead(QStringLiteral("default-sofia"));
        QCOMPARE(store.employees().at(1).unreadCount, 0);
        store.flush();
        QFile file(store.folder() + QStringLiteral("/employees.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(file.readAll()).array().at(1).toObject().value("unreadCount").toInt(), 0);
    }

    // An employee's reply over the limit is refused before it is parsed and
    // never stored; replies under it keep the stored thread and the history
    // sent back within their byte limits.
    void employeeRepliesStayWithinTheirLimits()
    {
        rig->beginTake(1.5);
        EmployeeTextChat &chat = *rig->shell->chat->employeeChat;
        EmployeeChatStore &store = *rig->shell->chat->store;
        const QString id = store.employees().first().id;
        store.setMessages({}, id);

        ChatScript huge;
        huge.reply = QString(3 * 1024 * 1024, QLatin1Char('x'));
        rig->state().scriptChat(huge);
        QVERIFY(chat.send(id, QStringLiteral("tell me everything")));
        QTRY_VERIFY(chat.failure(id));
        QCOMPARE(*chat.failure(id), "Error: " + APIService::answerTooLargeDescription(TextChat::kMaxReplyBytes));
        QCOMPARE(store.messages(id).size(), 1);
        QCOMPARE(store.messages(id).last().role, QStringLiteral("user"));

        // Three replies just under the limit.
        for (int i = 0; i < 3; ++i) {
            ChatScript large;
            large.reply = QString(900 * 1024, QLatin1Char('a' + i));
            rig->state().scriptChat(large);
            QVERIFY(chat.send(id, QStringLiteral("and more %1").arg(i)));
            QTRY_COMPARE(store.messages(id).last().content, large.reply);
        }
        qsizetype stored = 0;
        for (const ChatMessage &m : store.messages(id))
            stored += m.content.toUtf8().size();
        QVERIFY2(stored <= EmployeeChatStore::kMaxStoredThreadBytes, qPrintable(QString::number(stored)));
        store.flush();
        QFile file(store.threadFilePath(id));
        QVERIFY(file.exists());
        QVERIFY2(file.size() < EmployeeChatStore::kMaxStoredThreadBytes + 64 * 1024,
                 qPrintable(QString::number(file.size())));

        const auto requests = rig->state().requestsTo("POST", "/vantorix/chat");
        qsizetype sent = 0;
        const QJsonArray messages = requests.last().json().value("messages").toArray();
        for (qsizetype i = 1; i < messages.size(); ++i) // after the system prompt
            sent += messages.at(i).toObject().value("content").toString().toUtf8().size();
        QCOMPARE(messages.size(), 3); // the new message and the cut reply before it
        QVERIFY2(sent <= EmployeeTextChat::kMaxHistoryBytes, qPrintable(QString::number(sent)));
        QVERIFY(requests.last().body.size() < 2 * EmployeeTextChat::kMaxHistoryBytes);
    }

    void refusalsOpenTheUpgradeWindow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("statusLine");
        QTest::newRow("429") << 429
                             << QByteArray(R"({"detail":{"message":"Daily words used","current_usage":20,"limit":20}})")
                             << "Daily words used"
                             << "Daily limit reached";
        QTest::newRow("401") << 401
                             << QByteArray(
                                    R"({"detail":{"message":"Connect first","upgrade_url":"https:\/\/web.example/c"}})")
                             << "Connect first"
                             << "Login required";
    }
    void refusalsOpenTheUpgradeWindow()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, statusLine);
        QList<UpgradePrompt> windows;
        QObject context;
        rig->app().notifications().observe(kShowUpgradeWindow, &context, [&](const UpgradePrompt &p) { windows << p; });
        rig->beginTake(1.5);
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.action = FailureAction::Respond;
        rule.status = status;
        rule.body = body;
        rig->state().addFailure(rule);
        rig->vm().preferences().setUseWebSocket(false);
        rig->vm().prepareTake(RecordingMode::ChatCompletion);
        const QString file = rig->recordWholeFile();
        QTRY_COMPARE(windows.size(), 1);
        QCOMPARE(windows.first().message, message);
        QCOMPARE(rig->vm().permissionStatusMessage(), statusLine);
        QVERIFY(rig->pasted().isEmpty());
        QVERIFY(!QFile::exists(file));
        QVERIFY(rig->clientEventNames().contains("vantorix.client.response.failed"));
    }
};

VANTORIX_TEST(ChatAgainstStandIn)
#include "tst_ChatAgainstStandIn.moc"
