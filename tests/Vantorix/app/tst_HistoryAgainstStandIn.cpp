// What the History page of the program shows after a session of takes against
// the stand-in: every take the service heard is kept once for the account,
// after a renewal of the token the socket signed in with, for a chat take, and
// for a take that went over the socket and over HTTP; the header's count and
// word total are of the same takes.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "home/HistoryPageModel.h"
#include "home/HomeClient.h"
#include "foundation/RecordingMode.h"
#include "analytics/core/AnalyticsSettings.h"
#include "platform/SettingsKey.h"

#include "platform/audio/memory/MemoryAudioUrlPlayer.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QTest>

class HistoryAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    QString userId() { return rig->state().userForEmail(QStringLiteral("dee@example.com")).id; }
    QList<QJsonObject> kept() { return rig->state().data(userId()).transcriptions; }

    // The History page's model over the program's own client, loaded once.
    QString historyHeader(int expectedItems)
    {
        APIHomeClient client(rig->app().api());
        MemoryAudioUrlPlayer player;
        std::optional<QString> appFilter;
        HistoryPageModel model({client, rig->app().defaults(), rig->clock(), player, appFilter, {}});
        model.load();
        if (!QTest::qWaitFor([&] { return !model.isLoading() && model.items().size() == expectedItems; }, 10000))
            return QStringLiteral("%1 items loaded").arg(model.items().size());
        return model.subtitle();
    }

    // One socket take of the whole file heard as `text`; `chat` asks for a
    // chat answer (the take ends once its transcript is in), `renew` has the
    // service end the access token while the socket is open on it and the
    // program renew it before the take.
    bool socketTake(const QString &text, bool chat, bool renew)
    {
        rig->state().scriptTranscription(text);
        rig->beginTake(1.5);
        rig->vm().preferences().setUseWebSocket(true);
        if (chat)
            rig->vm().prepareTake(RecordingMode::ChatCompletion);
        if (renew) {
            const QString before = rig->app().credentials().loadAccessToken().value_or(QString());
            rig->state().revokeToken(before);
            QCoro::waitFor(rig->app().api().fetchUserProfile());
            if (rig->app().credentials().loadAccessToken().value_or(before) == before)
                return false;
            if (!rig->app().socket().isServerReady()) // still the connection of the old token
                return false;
        }
        const qint64 wordsBefore = settings::read(rig->app().defaults(), analyticssettings::totalWordsTranscribed);
        if (rig->recordWholeFile().isEmpty())
            return false;
        // The program has the transcript once it counted its words (a chat
        // take then waits for its answer, which is not this test's concern).
        return QTest::qWaitFor(
            [&] {
                const auto takes = rig->socketTakes();
                return takes.size() == 1 && takes.first().answered
                    && settings::read(rig->app().defaults(), analyticssettings::totalWordsTranscribed) > wordsBefore
                    && (chat || !rig->vm().isTranscribing());
            },
            10000);
    }

    qint64 keptWords()
    {
        qint64 words = 0;
        for (const QJsonObject &item : kept())
            words += item.value(QStringLiteral("word_count")).toInteger();
        return words;
    }

private Q_SLOTS:
    void init()
    {
        rig->state().data(userId()).transcriptions.clear();
        rig->state().data(userId()).transcriptionOfTake.clear();
        settings::remove(rig->app().defaults(), analyticssettings::totalWordsTranscribed);
    }

    // Five takes of a working session over the socket, one of them a chat
    // take, the access token renewed in the middle while the socket stays
    // open on the old one.
    void aLongSessionKeepsEveryTake()
    {
        const QStringList texts{
            QStringLiteral("first note about the quarterly budget review"),
            QStringLiteral("second note remind me to call the plumber tomorrow"),
            QStringLiteral("what is on my calendar this afternoon"),
            QStringLiteral("fourth note the train leaves at nine"),
            QStringLiteral("fifth and last note of the day"),
        };
        for (int i = 0; i < texts.size(); ++i) {
            QVERIFY2(socketTake(texts.at(i), i == 2, i == 3), qPrintable(texts.at(i)));
            QCOMPARE(rig->uploads(), 0);
        }
        QTRY_COMPARE(kept().size(), texts.size());
        // The words the program counted as its takes ended are the kept ones'.
        QTRY_COMPARE(settings::read(rig->app().defaults(), analyticssettings::totalWordsTranscribed), keptWords());
        const qint64 words = keptWords();
        QCOMPARE(historyHeader(int(texts.size())),
                 QStringLiteral("%1 transcriptions \u00B7 %2 words").arg(texts.size()).arg(words));
    }

    // The socket's answer is late: the take goes over HTTP as well (the
    // hedge), and the socket's answer still comes. One take, kept once.
    void aTakeSentBothWaysIsKeptOnce()
    {
        rig->state().scriptTranscription(QStringLiteral("one take sent both ways"));
        rig->beginTake(1.5);
        rig->vm().preferences().setUseWebSocket(true);
        rig->socket->silentAfterStop = true;
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(rig->socketTakes().size() == 1 && !rig->socketTakes().first().stop.isEmpty());
        const double seconds = rig->vm().take().pendingNetworkRequest->recordedDurationSeconds;
        rig->advance(qint64(std::max(2 * (800 + 15 * seconds), 1500.0)) + 20, 20);
        QTRY_COMPARE(rig->uploads(), 1);
        const auto upload = rig->state().requestsTo("POST", "/vantorix/transcribe").first();
        QCOMPARE(upload.formFields.value("request_id"), rig->socketTakes().first().stop.value("request_id").toString());
        QTRY_VERIFY(!rig->vm().isTranscribing());
        QTRY_COMPARE(kept().size(), 1);
        rig->state().scriptTranscription(QStringLiteral("one take sent both ways"));
        QCOMPARE(rig->socket->answerStopped(QStringLiteral("one take sent both ways")), 1);
        QTRY_VERIFY(rig->socketTakes().first().answered);
        QCOMPARE(kept().size(), 1);
        QCOMPARE(historyHeader(1), QStringLiteral("1 transcription \u00B7 5 words"));
    }
};

VANTORIX_TEST(HistoryAgainstStandIn)
#include "tst_HistoryAgainstStandIn.moc"
