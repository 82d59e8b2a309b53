// The desktop notifications' set-up, the service's alerts and what a click or
// an action on one of our notifications leads to, on a memory notification
// centre.

#include "agent/core/NotificationService.h"
#include "agent/core/AgentSettings.h"

#include "support/TestRunner.h"

#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUserNotificationCenter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The cards shown, the one on screen, and its two answers for a test to give.
struct RecordedCards : ApprovalCards {
    QList<ApprovalPrompt> shown;
    bool onScreen = false;
    std::function<void(const Decision &)> decided;
    std::function<void()> dismissed;
    void show(const ApprovalPrompt &p, std::function<void(const Decision &)> d, std::function<void()> x) override
    {
        shown << p;
        onScreen = true;
        decided = std::move(d);
        dismissed = std::move(x);
    }
    void close() override { onScreen = false; }
    void decide(const QString &kind, std::optional<QString> choice = {}, std::optional<QString> text = {})
    {
        auto d = decided; // the card closes while it answers
        d({kind, choice, text});
    }
};

struct NotificationServiceRig {
    MemoryUserNotificationCenter center;
    RecordedCards cards;
    int answerStatus = 200;
    UserDefaults defaults;
    QList<QUrl> opened;
    QList<QPair<QUrl, QJsonObject>> posted;
    int alerts = 0;
    int activations = 0;
    int glassSounds = 0;
    NotificationService service{services()};

    NotificationService::Services services()
    {
        NotificationService::Services s{center, defaults};
        s.openUrl = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        s.post = [this](const QUrl &url, const QByteArray &body, std::function<void(int, const QString &)> done) {
            posted << qMakePair(url, QJsonDocument::fromJson(body).object());
            if (answerStatus == 0)
                done(0, QStringLiteral("Connection refused"));
            else
                done(answerStatus, QString());
        };
        s.showNotificationsOffAlert = [this] { ++alerts; };
        s.activateApplication = [this] { ++activations; };
        s.makeUUID = [] { return QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"); };
        s.cards = &cards;
        s.webOrigin = [] { return QStringLiteral("https://web.example"); };
        s.playAlertSound = [this] { ++glassSounds; };
        return s;
    }
};

} // namespace

class NotificationServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The set-up registers the three categories and answers the permission:
    // not determined asks, turned off tells the user once ever.
    void configure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("alerts");
        using A = UserNotificationCenter::Authorization;
        QTest::newRow("allowed") << int(A::Authorized) << 0 << 0;
        QTest::newRow("not determined") << int(A::NotDetermined) << 1 << 0;
        QTest::newRow("turned off") << int(A::Denied) << 0 << 1;
    }
    void configure()
    {
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(int, alerts);
        NotificationServiceRig rig;
        rig.center.authorization = UserNotificationCenter::Authorization(status);
        rig.center.grantOnRequest = false;
        rig.service.configure();
        rig.service.configure(); // a second launch of the same user
        QVERIFY(rig.center.hasResponseHandler());
        QStringList ids;
        for (const NotificationCategory &c : rig.center.categories)
            ids << c.identifier;
        QCOMPARE(ids, (QStringList{"VX_NOTIFY", "VX_HITL_APPROVE_REJECT", "VX_HITL_TEXT"}));
        const QList<NotificationAction> approveReject = rig.center.categories.at(1).actions;
        QCOMPARE(approveReject.size(), 2);
        QCOMPARE(approveReject.at(0).identifier, QStringLiteral("VX_APPROVE"));
        QVERIFY(!approveReject.at(0).destructive);
        QCOMPARE(approveReject.at(1).title, QStringLiteral("Reject"));
        QVERIFY(approveReject.at(1).destructive);
        const NotificationAction reply = rig.center.categories.at(2).actions.value(0);
        QVERIFY(reply.textInput);
        QCOMPARE(reply.textButtonTitle, QStringLiteral("Send"));
        QCOMPARE(rig.center.authorizationRequests, 2 * requests);
        QCOMPARE(rig.alerts, alerts); // at most once, whatever the answer
        QCOMPARE(rig.defaults.boolValue(agentsettings::kNotificationNudgeShown.name), alerts == 1);
    }

    void desktopAlerts_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body"); // "-": none
        QTest::addColumn<QString>("url"); // "-": none
        QTest::newRow("everything") << QVariantMap{{"title", " Build done "},
                                                   {"body", "All green"},
                                                   {"url", " https://x.example/r "}}
                                    << "Build done"
                                    << "All green"
                                    << "https://x.example/r";
        QTest::newRow("blank title, empty body") << QVariantMap{{"title", "  "}, {"body", ""}} << "Vantorix"
                                                 << "-"
                                                 << "-";
        QTest::newRow("body of spaces is kept") << QVariantMap{{"body", "  "}} << "Vantorix"
                                                << "  "
                                                << "-";
        QTest::newRow("mistyped members") << QVariantMap{{"title", 4}, {"url", true}} << "Vantorix"
                                          << "-"
                                          << "-";
    }
    void desktopAlerts()
    {
        QFETCH(QVariantMap, message);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, url);
        NotificationServiceRig rig;
        rig.service.showServerNotification(message);
        QCOMPARE(rig.center.posted.size(), 1);
        const NotificationRequest &r = rig.center.posted.first();
        QCOMPARE(r.title, title);
        QCOMPARE(r.body.value_or(QStringLiteral("-")), body);
        QCOMPARE(r.userInfo.value("url", QStringLiteral("-")).toString(), url);
        QCOMPARE(r.userInfo.value("vx_kind").toString(), QStringLiteral("notification"));
        QCOMPARE(r.categoryIdentifier, QStringLiteral("VX_NOTIFY"));
        QCOMPARE(r.identifier, QStringLiteral("vx_notify_0A1B2C3D-0000-4000-8000-000000000001"));
        QVERIFY(r.sound);
    }

    // A click opens an alert's http(s) link; an approval notification's action
    // sends its answer, only to an https address (http only on this machine).
    void responses_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("opened"); // "-": nothing
        QTest::addColumn<QString>("answer"); // the body sent; "-": nothing
        const QVariantMap alert{{"vx_kind", "notification"}, {"url", "https://x.example/r"}};
        QVariantMap hitl{{"vx_kind", "hitl"},
                         {"token", "tok"},
                         {"respond_url", "https://svc.example/api/vantorix/workflows/runs/resume"},
                         {"options", QStringList{"red", "green", "blue"}}};
        QVariantMap plainHttp = hitl;
        plainHttp["respond_url"] = "http://svc.example/resume";
        QVariantMap lookalike = hitl;
        lookalike["respond_url"] = "http://127.evil.example/resume";
        QVariantMap local = hitl;
        local["respond_url"] = "http://127.0.0.1:1000/resume";
        QVariantMap noToken = hitl;
        noToken.remove("token");
        QVariantMap fileLink = alert;
        fileLink["url"] = "file:///etc/passwd";
        const QString d = NotificationResponse::defaultAction;
        QTest::newRow("alert clicked") << alert << d << "https://x.example/r"
                                       << "-";
        QTest::newRow("alert, other action") << alert << "VX_APPROVE"
                                             << "-"
                                             << "-";
        QTest::newRow("alert with a file link") << fileLink << d << "-"
                                                << "-";
        QTest::newRow("approve") << hitl << "VX_APPROVE"
                                 << "-"
                                 << R"({"kind":"approve","token":"tok"})";
        QTest::newRow("reject") << hitl << "VX_REJECT"
                                << "-"
                                << R"({"kind":"reject","token":"tok"})";
        QTest::newRow("third option") << hitl << "opt:2"
                                      << "-"
                                      << R"({"choice":"blue","kind":"option","token":"tok"})";
        QTest::newRow("option past the list") << hitl << "opt:3"
                                              << "-"
                                              << "-";
        QTest::newRow("option not a number") << hitl << "opt:b"
                                             << "-"
                                             << "-";
        QTest::newRow("option without index") << hitl << "opt:"
                                              << "-"
                                              << "-";
        QTest::newRow("approval clicked") << hitl << d << "-"
                                          << "-";
        QTest::newRow("no token") << noToken << "VX_APPROVE"
                                  << "-"
                                  << "-";
        QTest::newRow("plain http elsewhere") << plainHttp << "VX_APPROVE"
                                              << "-"
                                              << "-";
        QTest::newRow("a name that looks local") << lookalike << "VX_APPROVE"
                                                 << "-"
                                                 << "-";
        QTest::newRow("http on this machine") << local << "VX_APPROVE"
                                              << "-"
                                              << R"({"kind":"approve","token":"tok"})";
        QTest::newRow("unknown kind") << QVariantMap{{"vx_kind", "other"}, {"url", "https://x.example"}} << d << "-"
                                      << "-";
    }
    void responses()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, action);
        QFETCH(QString, opened);
        QFETCH(QString, answer);
        NotificationServiceRig rig;
        rig.service.configure();
        rig.center.respond({action, userInfo, std::nullopt});
        QCOMPARE(rig.opened.isEmpty() ? QStringLiteral("-") : rig.opened.first().toString(), opened);
        QCOMPARE(rig.posted.isEmpty()
                     ? QStringLiteral("-")
                     : QString::fromUtf8(QJsonDocument(rig.posted.first().second).toJson(QJsonDocument::Compact)),
                 answer);
        if (!rig.posted.isEmpty())
            QCOMPARE(rig.posted.first().first.toString(), userInfo.value("respond_url").toString());
        QCOMPARE(rig.activations,
                 action == NotificationResponse::defaultAction && userInfo.value("vx_kind") == "hitl" ? 1 : 0);
    }

    // A typed reply is sent as typed, an empty one as an empty text.
    void replies()
    {
        NotificationServiceRig rig;
        rig.service.configure();
        const QVariantMap hitl{{"vx_kind", "hitl"}, {"token", "t"}, {"respond_url", "https://svc.example/r"}};
        rig.center.respond({QStringLiteral("VX_TEXT"), hitl, QStringLiteral("ship it")});
        rig.center.respond({QStringLiteral("VX_TEXT"), hitl, QString()});
        QCOMPARE(rig.posted.size(), 2);
        QCOMPARE(rig.posted.at(0).second.value("text").toString(), QStringLiteral("ship it"));
        QVERIFY(rig.posted.at(1).second.contains("text"));
        QCOMPARE(rig.posted.at(1).second.value("text").toString(), QString());
    }

    // A pushed prompt becomes the card; the user's decision is the exact answer body.
    void approvals_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<QString>("decision"); // kind[:value]; "-": no card
        QTest::addColumn<QString>("card"); // type|workflow|question|options|initial text
        QTest::addColumn<QString>("answer"); // to|body; "-": nothing sent
        const QString resume = QStringLiteral("https://web.example/api/vantorix/workflows/runs/resume");
        QTest::newRow("token only") << QVariantMap{{"type", "hitl_prompt"}, {"token", " t1 "}} << "approve"
                                    << "approve_reject|Action needed|Please review and respond.||"
                                    << resume + R"(|{"kind":"approve","token":"t1"})";
        QTest::newRow("blank token") << QVariantMap{{"token", "   "}} << "-"
                                     << "-"
                                     << "-";
        QTest::newRow("three options, the third")
            << QVariantMap{{"token", "t"},
                           {"response_type", "pick_option"},
                           {"options", QStringList{"a", "b", "c"}},
                           {"respond_url", "https://svc.example/r"},
                           {"workflow_name", "Deploy"},
                           {"question", " Which? "}}
            << "option:c"
            << "pick_option|Deploy|Which?|a,b,c|"
            << R"(https://svc.example/r|{"choice":"c","kind":"option","token":"t"})";
        QTest::newRow("options holding a number count as none")
            << QVariantMap{{"token", "t"}, {"response_type", "pick_option"}, {"options", QVariantList{"a", 2}}}
            << "reject"
            << "pick_option|Action needed|Please review and respond.||" << resume + R"(|{"kind":"reject","token":"t"})";
        QTest::newRow("edit_draft sends the edited text")
            << QVariantMap{{"token", "t"}, {"response_type", "edit_draft"}, {"draft", " Dear team "}} << "text:Dear all"
            << "edit_draft|Action needed|Please review and respond.||Dear team"
            << resume + R"(|{"kind":"text","text":"Dear all","token":"t"})";
        QTest::newRow("empty reply is an empty text")
            << QVariantMap{{"token", "t"}, {"response_type", "free_text"}} << "text:"
            << "free_text|Action needed|Please review and respond.||"
            << resume + R"(|{"kind":"text","text":"","token":"t"})";
        QTest::newRow("ftp address refused")
            << QVariantMap{{"token", "t"}, {"respond_url", "ftp://svc.example/r"}} << "approve"
            << "approve_reject|Action needed|Please review and respond.||"
            << "-";
        QTest::newRow("remote http refused")
            << QVariantMap{{"token", "t"}, {"respond_url", "http://svc.example/r"}} << "approve"
            << "approve_reject|Action needed|Please review and respond.||"
            << "-";
    }
    void approvals()
    {
        QFETCH(QVariantMap, message);
        QFETCH(QString, decision);
        QFETCH(QString, card);
        QFETCH(QString, answer);
        NotificationServiceRig rig;
        rig.service.handleHitlPrompt(message);
        if (card == QLatin1String("-")) {
            QVERIFY(rig.cards.shown.isEmpty());
            QCOMPARE(rig.glassSounds, 0);
            return;
        }
        QCOMPARE(rig.cards.shown.size(), 1);
        QCOMPARE(rig.glassSounds, 1); // the card is announced
        const ApprovalPrompt &p = rig.cards.shown.first();
        QCOMPARE(
            QStringList({p.responseType, p.workflowName, p.question, p.options.join(','), p.initialText}).join('|'),
            card);
        const QString kind = decision.section(':', 0, 0);
        const QString value = decision.section(':', 1);
        rig.cards.decide(kind, kind == "option" ? std::optional<QString>(value) : std::nullopt,
                         kind == "text" ? std::optional<QString>(value) : std::nullopt);
        QVERIFY(!rig.cards.onScreen);
        QCOMPARE(rig.posted.isEmpty() ? QStringLiteral("-")
                                      : rig.posted.first().first.toString() + "|"
                         + QString::fromUtf8(QJsonDocument(rig.posted.first().second).toJson(QJsonDocument::Compact)),
                 answer);
    }

    void defaultResumeAddressFollowsTheWebOrigin()
    {
        NotificationServiceRig rig;
        QCOMPARE(rig.service.defaultRespondURL(),
                 QStringLiteral("https://web.example/api/vantorix/workflows/runs/resume"));
    }

    // An answer that did not arrive brings the card back with its token and a
    // message, unless a newer prompt took its place.
    void failedAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<bool>("cardBack");
        QTest::newRow("500") << 500 << false << true;
        QTest::newRow("no connection") << 0 << false << true;
        QTest::newRow("204 is delivered") << 204 << false << false;
        QTest::newRow("500 after a newer prompt") << 500 << true << false;
    }
    void failedAnswer()
    {
        QFETCH(int, status);
        QFETCH(bool, replaced);
        QFETCH(bool, cardBack);
        NotificationServiceRig rig;
        rig.service.handleHitlPrompt({{"token", "old"}});
        auto firstCard = rig.cards.decided;
        rig.answerStatus = status;
        if (replaced) {
            rig.service.handleHitlPrompt({{"token", "new"}});
            firstCard({QStringLiteral("approve"), {}, {}});
            QCOMPARE(rig.cards.shown.size(), 2);
            QCOMPARE(rig.cards.shown.last().token, QStringLiteral("new"));
            QVERIFY(rig.cards.onScreen); // the newer card stays
            QCOMPARE(rig.glassSounds, 2); // each new prompt is announced
            return;
        }
        rig.cards.decide(QStringLiteral("approve"));
        QCOMPARE(rig.cards.onScreen, cardBack);
        QCOMPARE(rig.cards.shown.size(), cardBack ? 2 : 1);
        // A card that comes back is the same prompt: it is not announced again.
        QCOMPARE(rig.glassSounds, 1);
        if (cardBack) {
            QCOMPARE(rig.cards.shown.last().token, QStringLiteral("old"));
            QCOMPARE(rig.cards.shown.last().error, NotificationService::kAnswerFailed);
            rig.answerStatus = 200;
            rig.cards.decide(QStringLiteral("approve"));
            QVERIFY(!rig.cards.onScreen);
            QCOMPARE(rig.posted.size(), 2);
        }
    }

    // Without a card on this run a prompt is not shown, so nothing announces it.
    void noCardNoSound()
    {
        NotificationServiceRig rig;
        NotificationService::Services s = rig.services();
        s.cards = nullptr;
        NotificationService cardless(std::move(s));
        cardless.handleHitlPrompt({{"token", "t"}});
        QCOMPARE(rig.glassSounds, 0);
    }

    void dismissSendsNothing()
    {
        NotificationServiceRig rig;
        rig.service.handleHitlPrompt({{"token", "t"}});
        rig.cards.dismissed();
        QVERIFY(!rig.cards.onScreen);
        QVERIFY(rig.posted.isEmpty());
    }
};

VANTORIX_TEST(NotificationServiceTest)
#include "tst_NotificationService.moc"
