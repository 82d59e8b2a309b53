// The coach card and the history page's delete through the real client
// against the stand-in: a coach still reading answers "building" for a few
// asks and the card asks again 6 s apart until the tips come; 503 and 403
// read as the card's own sentences; deleting a dictation the service no
// longer has removes its row, a service without deletion (405) and one out of
// reach say so and keep the row. The site icons from the stand-in's icon
// origin (each site mapped to it in the test's fetcher only): a site's own
// icon, a 6-pixel one or an HTML page sending the cache on to the icon
// service, a site that never answers given up on, nothing found tried again
// only after 600 s, and an icon a browser keeps asked of no origin at all.

#include "Vantorix/api/ApiFixture.h"

#include "home/CoachCardModel.h"
#include "home/HistoryPageModel.h"
#include "home/HomePageModel.h"
#include "home/HomeClient.h"
#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"
#include "platform/Clock.h"
#include "platform/audio/memory/MemoryAudioUrlPlayer.h"
#include "platform/desktop/memory/MemoryFaviconDatabases.h"

#include "home/core/SiteFavicon.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QCoroNetworkReply>
#include <QTimer>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

QJsonObject dictation(const QString &id, const QString &text)
{
    const QString now = devservice::DevServiceState::timestamp();
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("result"), text},
                       {QStringLiteral("status"), QStringLiteral("completed")},
                       {QStringLiteral("created_at"), now},
                       {QStringLiteral("completed_at"), now},
                       {QStringLiteral("word_count"), 3},
                       {QStringLiteral("platform"), QStringLiteral("linux")}};
}

QJsonObject coachWithTips()
{
    return QJsonObject{
        {QStringLiteral("enabled"), true},
        {QStringLiteral("building"), false},
        {QStringLiteral("built_at"), devservice::DevServiceState::timestamp()},
        {QStringLiteral("source_count"), 12},
        {QStringLiteral("tips"),
         QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("prompt")},
                                {QStringLiteral("title"), QStringLiteral("Say it once")},
                                {QStringLiteral("detail"), QStringLiteral("Keep your sentences whole.")}}}}};
}

struct StandInRig {
    apitest::Fixture fixture;
    QString userId;
    ManualClock clock;
    std::unique_ptr<APIHomeClient> client;

    bool start()
    {
        if (!fixture.started)
            return false;
        userId = fixture.signIn().userId;
        client = std::make_unique<APIHomeClient>(*fixture.api);
        return true;
    }
    devservice::UserData &data() { return fixture.state().data(userId); }
    // The coach is asked on the web origin.
    int coachAsks() { return int(fixture.origins(QStringLiteral("GET"), QStringLiteral("/vantorix/coach")).size()); }
};

using SiteIcon = devservice::DevServiceState::SiteIcon;
const QUrl kIconService(QStringLiteral("https://icons.test"));

// Fetches as the program does (GET, "Accept: image/*", no redirects), but from
// the stand-in's web port: a site's address goes there with the site's name as
// the Host header, the icon service's by its path. No answer within a second
// is a failure.
struct IconOrigin {
    devservice::DevService &service;
    QNetworkAccessManager network{nullptr};

    SiteFavicon::Fetcher fetcher()
    {
        return [this](QUrl url) -> QCoro::Task<SiteFavicon::Answer> {
            QUrl local = service.webBaseUrl();
            local.setPath(url.path());
            QNetworkRequest request(local);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setRawHeader("Accept", "image/*");
            if (url.host() != kIconService.host())
                request.setRawHeader("Host", url.host().toLatin1());
            QNetworkReply *reply = network.get(request);
            QTimer::singleShot(1000, reply, &QNetworkReply::abort);
            co_await reply;
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError
                && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 0)
                throw std::runtime_error("no answer");
            co_return SiteFavicon::Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                          reply->readAll(),
                                          reply->header(QNetworkRequest::ContentTypeHeader).toString()};
        };
    }
};

} // namespace

class HomeAgainstStandIn : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aBuildingCoachIsAskedAgainUntilItsTipsCome()
    {
        StandInRig rig;
        QVERIFY(rig.start());
        rig.data().coach = coachWithTips();
        // The coach reads for the first two asks.
        rig.fixture.answer(QStringLiteral("GET"), QStringLiteral("/vantorix/coach"), 200,
                           R"({"enabled":true,"building":true,"tips":[],"source_count":0})", {}, 2);
        CoachCardModel model({*rig.client, rig.clock, {}, {}});
        model.load();
        QTRY_VERIFY(model.isPolling());
        QCOMPARE(model.content(), CoachCardModel::Content::Reading);
        QCOMPARE(rig.coachAsks(), 1);
        QSignalSpy answered(&model, &CoachCardModel::changed);
        rig.clock.advance(CoachCardModel::kPollDelayMs);
        QTRY_COMPARE(rig.coachAsks(), 2);
        // The second answer is read before the clock moves on: the next ask is timed from it.
        QTRY_VERIFY(answered.count() >= 1);
        QCOMPARE(model.content(), CoachCardModel::Content::Reading);
        rig.clock.advance(CoachCardModel::kPollDelayMs);
        QTRY_COMPARE(model.content(), CoachCardModel::Content::Tips);
        QCOMPARE(rig.coachAsks(), 3);
        QVERIFY(!model.isPolling());
        // Nothing more is asked once the tips are there.
        rig.clock.advance(CoachCardModel::kPollDelayMs * 2);
        QTest::qWait(100);
        QCOMPARE(rig.coachAsks(), 3);
    }

    void coachFailuresReadAsTheCardsSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("503 not yet") << 503 << QStringLiteral("The coach isn\u2019t available yet.");
        QTest::newRow("403 refused") << 403 << QStringLiteral("Sign in again to see your coach.");
        QTest::newRow("500 other") << 500 << QStringLiteral("Couldn\u2019t load your coach.");
    }
    void coachFailuresReadAsTheCardsSentences()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        StandInRig rig;
        QVERIFY(rig.start());
        rig.fixture.answer(QStringLiteral("GET"), QStringLiteral("/vantorix/coach"), status,
                           R"({"success":false,"error":"no"})", {}, -1);
        CoachCardModel model({*rig.client, rig.clock, {}, {}});
        model.load();
        QTRY_VERIFY_WITH_TIMEOUT(model.loadError().has_value(), 30000);
        QCOMPARE(*model.loadError(), shown);
        QCOMPARE(model.content(), CoachCardModel::Content::Error);
    }

    // An answer far longer than asked for: Home keeps its 4, History its 200.
    void homeAndHistoryKeepWhatTheyAsked()
    {
        StandInRig rig;
        QVERIFY(rig.start());
        QJsonArray items;
        for (int i = 0; i < 10000; ++i)
            items.append(dictation(QStringLiteral("t%1").arg(i), QStringLiteral("dictation %1").arg(i)));
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("success"), true},
                                                          {QStringLiteral("transcriptions"), items},
                                                          {QStringLiteral("count"), 10000},
                                                          {QStringLiteral("limit"), 10000},
                                                          {QStringLiteral("offset"), 0}})
                                    .toJson(QJsonDocument::Compact);
        rig.fixture.answer(QStringLiteral("GET"),
                           QStringLiteral("/vantorix/transcriptions/history/") + QLatin1Char('*'), 200, body, {}, 2);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("transcriptions: kept the first")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("transcriptions: kept the first")));

        HomePageModel home({*rig.client, rig.clock, {}, {}}, std::nullopt);
        home.loadRecent();
        QTRY_VERIFY_WITH_TIMEOUT(home.recentLoaded(), 30000);
        QCOMPARE(home.recent().size(), HomePageModel::kRecentLimit);
        QCOMPARE(home.recent().first().id, QStringLiteral("t0"));

        UserDefaults defaults;
        MemoryAudioUrlPlayer player;
        std::optional<QString> appFilter;
        HistoryPageModel history({*rig.client, defaults, rig.clock, player, appFilter, {}});
        history.load();
        QTRY_VERIFY_WITH_TIMEOUT(!history.isLoading(), 30000);
        QCOMPARE(history.items().size(), HistoryPageModel::kLimit);
        QCOMPARE(history.items().last().id, QStringLiteral("t199"));
    }

    void deletingADictation_data()
    {
        QTest::addColumn<int>("status"); // 0: the service's own answer; -1: out of reach
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("deleted") << 0 << true << QString();
        QTest::newRow("404 already gone") << 404 << true << QString();
        QTest::newRow("405 not offered") << 405 << false << QStringLiteral("Deleting isn\u2019t available yet.");
        QTest::newRow("out of reach") << -1 << false
                                      << QStringLiteral(
                                             "Couldn\u2019t delete it. Check your connection and try again.");
    }
    void deletingADictation()
    {
        QFETCH(int, status);
        QFETCH(bool, removed);
        QFETCH(QString, shown);
        StandInRig rig;
        QVERIFY(rig.start());
        rig.data().transcriptions = {dictation(QStringLiteral("t1"), QStringLiteral("meeting notes for tuesday")),
                                     dictation(QStringLiteral("t2"), QStringLiteral("buy milk"))};
        UserDefaults defaults;
        MemoryAudioUrlPlayer player;
        std::optional<QString> appFilter;
        HistoryPageModel model({*rig.client, defaults, rig.clock, player, appFilter, {}});
        model.load();
        QTRY_COMPARE(model.items().size(), 2);
        if (status == 404)
            rig.fixture.answer(QStringLiteral("DELETE"), QStringLiteral("/vantorix/transcriptions/t1"), 404,
                               R"({"success":false,"error":"Transcription not found"})");
        else if (status == 405)
            rig.fixture.answer(QStringLiteral("DELETE"), QStringLiteral("/vantorix/transcriptions/t1"), 405,
                               R"({"success":false,"error":"Method not allowed"})");
        else if (status == -1) {
            devservice::FailureRule cut;
            cut.method = QStringLiteral("DELETE");
            cut.path = QStringLiteral("/vantorix/transcriptions/t1");
            cut.action = devservice::FailureAction::Drop;
            cut.times = -1; // every try
            rig.fixture.state().addFailure(cut);
        }
        model.requestDelete(model.items().first());
        model.confirmDelete();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDeleting(QStringLiteral("t1")), 10000);
        QCOMPARE(model.items().size(), removed ? 1 : 2);
        if (removed) {
            QCOMPARE(model.items().first().id, QStringLiteral("t2"));
        } else {
            QCOMPARE(model.deleteError(QStringLiteral("t1")).value_or(QString()), shown);
            QCOMPARE(rig.data().transcriptions.size(), 2);
        }
    }

    void siteIconsFromTheIconOrigin_data()
    {
        QTest::addColumn<int>("site"); // what "/favicon.ico" answers
        QTest::addColumn<int>("service"); // what the icon service answers
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("found");
        const QStringList both{QStringLiteral("shop.example.com/favicon.ico"), QStringLiteral("ip3/shop.example.com")};
        QTest::newRow("the site's own") << int(SiteIcon::Png) << int(SiteIcon::Png)
                                        << QStringList{QStringLiteral("shop.example.com/favicon.ico")} << true;
        QTest::newRow("6 px, then the service") << int(SiteIcon::TinyPng) << int(SiteIcon::Png) << both << true;
        QTest::newRow("an HTML page, then the service") << int(SiteIcon::Html) << int(SiteIcon::Png) << both << true;
        QTest::newRow("no answer, then the service") << int(SiteIcon::Stall) << int(SiteIcon::Png) << both << true;
        QTest::newRow("404 twice") << int(SiteIcon::Missing) << int(SiteIcon::Missing) << both << false;
        QTest::newRow("404, then 6 px") << int(SiteIcon::Missing) << int(SiteIcon::TinyPng) << both << false;
    }
    void siteIconsFromTheIconOrigin()
    {
        QFETCH(int, site);
        QFETCH(int, service);
        QFETCH(QStringList, asked);
        QFETCH(bool, found);
        devservice::DevService standIn;
        QVERIFY(standIn.start());
        standIn.state().siteIcons.insert(QStringLiteral("shop.example.com"), SiteIcon(site));
        standIn.state().serviceIcons.insert(QStringLiteral("shop.example.com"), SiteIcon(service));
        IconOrigin origin{standIn};
        ManualClock clock;
        MemoryFaviconDatabases browsers;
        SiteFavicon favicons(clock, origin.fetcher(), &browsers, kIconService);
        favicons.request(QStringLiteral("https://www.Shop.example.com/cart"));
        QTRY_COMPARE_WITH_TIMEOUT(standIn.state().siteIconRequests, asked, 5000);
        QTest::qWait(200);
        QCOMPARE(favicons.cachedIcon(QStringLiteral("shop.example.com")).has_value(), found);
        if (found)
            QCOMPARE(favicons.cachedIcon(QStringLiteral("shop.example.com"))->image.width(), 32);
        // Asked again within 600 s: nothing more; after a success: never.
        clock.advance(600 * 1000);
        favicons.request(QStringLiteral("shop.example.com"));
        QTest::qWait(200);
        QCOMPARE(standIn.state().siteIconRequests, asked);
        clock.advance(1000);
        favicons.request(QStringLiteral("shop.example.com"));
        if (found) {
            QTest::qWait(200);
            QCOMPARE(standIn.state().siteIconRequests, asked);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(standIn.state().siteIconRequests.size(), 2 * asked.size(), 5000);
        }
    }

    void aBrowsersIconAsksNoOrigin()
    {
        devservice::DevService standIn;
        QVERIFY(standIn.start());
        standIn.state().siteIcons.insert(QStringLiteral("shop.example.com"), SiteIcon::Png);
        IconOrigin origin{standIn};
        ManualClock clock;
        MemoryFaviconDatabases browsers;
        QImage kept(16, 16, QImage::Format_ARGB32);
        kept.fill(QColor(200, 30, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        kept.save(&buffer, "PNG");
        browsers.icons.insert(QStringLiteral("shop.example.com"), bytes);
        SiteFavicon favicons(clock, origin.fetcher(), &browsers, kIconService);
        favicons.request(QStringLiteral("shop.example.com"));
        QTRY_VERIFY(favicons.cachedIcon(QStringLiteral("shop.example.com")).has_value());
        QCOMPARE(favicons.cachedIcon(QStringLiteral("shop.example.com"))->image.width(), 16);
        QTest::qWait(200);
        QVERIFY(standIn.state().siteIconRequests.isEmpty());
    }
};

VANTORIX_TEST(HomeAgainstStandIn)
#include "tst_HomeAgainstStandIn.moc"
