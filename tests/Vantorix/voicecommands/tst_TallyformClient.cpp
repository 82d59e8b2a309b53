// The classification request against the stand-in: the retry policy on the
// hand-driven clock, the errors that are not retried, the warm-up's interval
// and a cancelled request that is not sent again.

#include "TallyformRig.h"

#include "voicecommands/OrvelRouterError.h"

#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QTest>

namespace {
QJsonObject someBody()
{
    return QJsonObject{{"model", "orvel-latest"},
                       {"state", QJsonObject{{"utterance", "open terminal"}}},
                       {"questions", QJsonObject{}}};
}
} // namespace

class TallyformClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesPlainHttpElsewhere()
    {
        QVERIFY(TallyformClient::isAllowedBase(QUrl("https://tallyform.example")));
        QVERIFY(TallyformClient::isAllowedBase(QUrl("http://127.0.0.1:9")));
        QVERIFY(!TallyformClient::isAllowedBase(QUrl("http://tallyform.example")));
        QVERIFY(!TallyformClient::isAllowedBase(QUrl("file:///etc/passwd")));
    }

    void busyAnswersWaitThenSucceed()
    {
        TallyformRig rig;
        rig.standIn.script({503, "busy"});
        rig.standIn.script({503, "busy"});
        auto out = std::make_shared<Outcome<QJsonObject>>();
        collect(rig.router->client().sendClassification(someBody(), "tallyform-test-key"), out);
        QTRY_COMPARE(rig.standIn.posts().size(), 1);
        QTest::qWait(100); // the busy answer has arrived; the wait runs on the hand-driven clock
        rig.clock.advance(399);
        QTest::qWait(50);
        QCOMPARE(rig.standIn.posts().size(), 1); // not before 0.4 s
        rig.clock.advance(1);
        QTRY_COMPARE(rig.standIn.posts().size(), 2);
        QTest::qWait(100);
        rig.clock.advance(799);
        QTest::qWait(50);
        QCOMPARE(rig.standIn.posts().size(), 2); // not before another 0.8 s
        rig.clock.advance(1);
        QTRY_VERIFY(out->done());
        QVERIFY2(out->value, qPrintable(out->error.value_or(QString())));
        QCOMPARE(rig.standIn.posts().size(), 3);
        const auto post = rig.standIn.posts().first();
        QCOMPARE(post.authorization, QByteArray("Bearer tallyform-test-key"));
        QCOMPARE(post.contentType, QByteArray("application/json"));
    }

    void errorsAfterRetries_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("error");
        QTest::newRow("three 429") << QList<int>{429, 429, 429} << QByteArray("slow down") << 3
                                   << "Tallyform returned HTTP 429: slow down";
        QTest::newRow("404 at once") << QList<int>{404} << QByteArray("no such route") << 1
                                     << "Tallyform returned HTTP 404: no such route";
        QTest::newRow("non-JSON 2xx is sent again") << QList<int>{200, 200, 200} << QByteArray("<html>") << 3 << "*";
        QTest::newRow("2xx without answers")
            << QList<int>{200} << QByteArray("{}") << 1 << "Invalid Tallyform response: missing answers";
    }
    void errorsAfterRetries()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, body);
        QFETCH(int, sends);
        QFETCH(QString, error);
        TallyformRig rig;
        for (int s : statuses)
            rig.standIn.script({s, body});
        auto out = std::make_shared<Outcome<QJsonObject>>();
        collect(rig.router->client().sendClassification(someBody(), "tallyform-test-key"), out);
        for (int i = 0; i < 20 && !out->done(); ++i) {
            QTest::qWait(20);
            rig.clock.advance(400);
        }
        QTRY_VERIFY(out->done());
        QVERIFY(out->error);
        if (error != "*")
            QCOMPARE(*out->error, error);
        QCOMPARE(rig.standIn.posts().size(), sends);
    }

    void cancelledRequestIsNotSentAgain()
    {
        TallyformRig rig;
        rig.standIn.script({200, {}, true});
        auto cancel = std::make_shared<ClassificationCancel>();
        auto out = std::make_shared<Outcome<QJsonObject>>();
        collect(rig.router->client().sendClassification(someBody(), "tallyform-test-key", cancel), out);
        QTRY_COMPARE(rig.standIn.posts().size(), 1);
        cancel->cancel();
        QTRY_VERIFY(out->done());
        QCOMPARE(out->error, std::optional<QString>("classification cancelled"));
        QTest::qWait(100);
        QCOMPARE(rig.standIn.posts().size(), 1);
    }

    void warmUpsAtMostEveryTwoSeconds()
    {
        TallyformRig rig;
        rig.router->warmUp();
        QTRY_COMPARE(rig.standIn.requests().size(), 1);
        rig.clock.advance(1500);
        rig.router->warmUp();
        QTest::qWait(100);
        QCOMPARE(rig.standIn.requests().size(), 1);
        rig.clock.advance(500);
        rig.router->warmUp();
        QTRY_COMPARE(rig.standIn.requests().size(), 2);
        QCOMPARE(rig.standIn.requests().at(1).method, QStringLiteral("OPTIONS"));
        QVERIFY(rig.standIn.requests().at(1).body.isEmpty());
    }

    void classifiesByTheStandInsRules()
    {
        TallyformRig rig;
        auto out = std::make_shared<Outcome<VoiceRouteDecision>>();
        collect(rig.router->classify("open calculator", VoiceRouteContext{"Files", "nautilus", false, {}}), out);
        QTRY_VERIFY(out->done());
        QVERIFY2(out->value, qPrintable(out->error.value_or(QString())));
        QCOMPARE(out->value->intent, VoiceIntent::openApp);
        QCOMPARE(out->value->appName, std::optional<QString>("Calculator"));
        QVERIFY(out->value->shouldAct(rig.router->actionThreshold()));
        const QJsonObject sent = rig.standIn.posts().first().json();
        QCOMPARE(sent["model"].toString(), QStringLiteral("orvel-latest"));
        QCOMPARE(jsonAt(sent, {"state", "frontmost_app"}).toString(), QStringLiteral("Files"));
    }

    // The scanned catalogue serves every request while it is fresh, not just the first.
    void catalogueLastsBetweenRequests()
    {
        TallyformRig rig;
        const AppCatalogue first = QCoro::waitFor(rig.router->freshAppCatalogue());
        QCOMPARE(first.names(), (QStringList{"Calculator", "Terminal"}));
        rig.desktop.installed.clear(); // a new scan would find nothing
        rig.clock.advance(1000);
        QCOMPARE(QCoro::waitFor(rig.router->freshAppCatalogue()).names(), first.names());
        QCOMPARE(QCoro::waitFor(rig.router->freshAppCatalogue()).names(), first.names());
    }

    void noKeySendsNothing()
    {
        TallyformRig rig(false);
        QVERIFY(!rig.router->isRoutingAvailable());
        QVERIFY(!rig.router->passesPrefilter("open calculator"));
        auto out = std::make_shared<Outcome<VoiceRouteDecision>>();
        collect(rig.router->classify("open calculator", {}), out);
        QTRY_VERIFY(out->done());
        QCOMPARE(out->error, std::optional<QString>("No Tallyform API key configured"));
        QCOMPARE(rig.standIn.requests().size(), 0);
    }
};

VANTORIX_TEST(TallyformClientTest)
#include "tst_TallyformClient.moc"
