// The offer to read a page's article on a hand-driven clock: offered for a
// browser in front, withdrawn when another application comes forward, while
// reading or while the selection's button shows; a declined page never
// again while another page is; the setting turned off stops the checks; one
// search at a time; reading the article, or the notice when its text cannot
// be had.

#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ArticleOffer.h"
#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QCoroSignal>
#include <QTest>

namespace {

constexpr qint64 kBrowser = 30;
constexpr qint64 kEditor = 40;

class FrontStandIn : public FrontmostApplication {
public:
    std::optional<RunningApplication> front;
    bool isAvailable() const override { return true; }
    std::optional<RunningApplication> frontmost() const override { return front; }
    bool isRunning(qint64) const override { return true; }
    bool activate(const RunningApplication &) override { return false; }
};

// Answers a search when told (or at once).
class SearchGate : public QObject {
    Q_OBJECT
public:
    bool holds = false;
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

struct OfferRig {
    ManualClock clock;
    UserDefaults defaults;
    ScreenReaderSettings settings{defaults};
    FrontStandIn front;
    SearchGate gate;
    bool reading = false;
    bool selectionButton = false;
    std::optional<ArticleOffer::Found> page = ArticleOffer::Found{QStringLiteral("https://a.example/1"),
                                                                  {0, 100, 800, 600}};
    std::optional<QString> text = QStringLiteral("The article's words.");
    int searches = 0;
    QStringList read;
    QStringList notices;
    std::unique_ptr<ArticleOffer> offer;

    OfferRig()
    {
        ArticleOffer::Roles roles;
        roles.settings = &settings;
        roles.frontmost = &front;
        roles.scheduler = &clock;
        roles.ownPid = 10;
        roles.trusted = [] { return true; };
        roles.active = [] { return true; };
        roles.reading = [this] { return reading; };
        roles.selectionButtonShown = [this] { return selectionButton; };
        roles.isBrowser = [](const QString &desktopId, const QString &) {
            return desktopId == QLatin1String("firefox");
        };
        roles.find = [this](qint64) -> QCoro::Task<std::optional<ArticleOffer::Found>> {
            ++searches;
            if (gate.holds)
                co_await qCoro(&gate, &SearchGate::opened);
            co_return std::optional<ArticleOffer::Found>(page); // a copy: the rig's page stays
        };
        roles.articleText = [this](qint64) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(text);
        };
        roles.read = [this](const QString &t, qint64) { read << t; };
        roles.notice = [this](const QString &t) { notices << t; };
        offer = std::make_unique<ArticleOffer>(roles);
        inFront(kBrowser, QStringLiteral("firefox"));
        offer->follow();
    }
    void inFront(qint64 pid, const QString &desktopId) { front.front = RunningApplication{pid, desktopId, desktopId}; }
    void tick()
    {
        clock.advance(ArticleOffer::kCheckMs);
        QCoreApplication::processEvents();
    }
};

} // namespace

class ArticleOfferTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void offeredForTheBrowserInFrontAndWithdrawn_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another application in front") << QStringLiteral("editor");
        QTest::newRow("reading begins") << QStringLiteral("reading");
        QTest::newRow("the selection's button shows") << QStringLiteral("button");
        QTest::newRow("the page has no article") << QStringLiteral("no article");
    }
    void offeredForTheBrowserInFrontAndWithdrawn()
    {
        QFETCH(QString, change);
        OfferRig rig;
        QVERIFY(!rig.offer->shown());
        rig.tick();
        QVERIFY(rig.offer->shown());
        QCOMPARE(rig.offer->page(), QStringLiteral("https://a.example/1"));
        QCOMPARE(rig.offer->near(), QRectF(0, 100, 800, 600));
        if (change == QLatin1String("editor"))
            rig.inFront(kEditor, QStringLiteral("gedit"));
        else if (change == QLatin1String("reading"))
            rig.reading = true;
        else if (change == QLatin1String("button"))
            rig.selectionButton = true;
        else
            rig.page.reset();
        const int searches = rig.searches;
        rig.tick();
        QVERIFY(!rig.offer->shown());
        // Only a page without an article was searched again.
        QCOMPARE(rig.searches, searches + (change == QLatin1String("no article") ? 1 : 0));
    }

    // Another application coming to the front is checked at once, not at the
    // next tick: the offer goes, and a browser coming back is offered again.
    // Another window of the same application, or the checks turned off, asks
    // nothing.
    void anotherApplicationInFrontIsCheckedAtOnce()
    {
        OfferRig rig;
        rig.offer->activeWindowChanged();
        QCoreApplication::processEvents();
        QVERIFY(rig.offer->shown());
        QCOMPARE(rig.searches, 1);
        rig.offer->activeWindowChanged();
        QCOMPARE(rig.searches, 1);

        rig.inFront(kEditor, QStringLiteral("gedit"));
        rig.offer->activeWindowChanged();
        QVERIFY(!rig.offer->shown());
        QCOMPARE(rig.searches, 1);

        rig.inFront(kBrowser, QStringLiteral("firefox"));
        rig.offer->activeWindowChanged();
        QCoreApplication::processEvents();
        QVERIFY(rig.offer->shown());
        QCOMPARE(rig.searches, 2);

        rig.settings.setOffersArticles(false);
        rig.inFront(kEditor, QStringLiteral("gedit"));
        rig.offer->activeWindowChanged();
        rig.inFront(kBrowser, QStringLiteral("firefox"));
        rig.offer->activeWindowChanged();
        QCoreApplication::processEvents();
        QVERIFY(!rig.offer->shown());
        QCOMPARE(rig.searches, 2);
    }

    // The selection's button takes the offer's place as soon as it shows; no
    // offer comes while it shows, and one comes back at the tick after it
    // went.
    void theSelectionButtonReplacesTheOffer()
    {
        OfferRig rig;
        rig.tick();
        QVERIFY(rig.offer->shown());
        rig.selectionButton = true;
        rig.offer->selectionButtonChanged();
        QVERIFY(!rig.offer->shown());
        const int searches = rig.searches;
        rig.tick();
        QVERIFY(!rig.offer->shown());
        QCOMPARE(rig.searches, searches);

        rig.selectionButton = false;
        rig.offer->selectionButtonChanged();
        QCOMPARE(rig.searches, searches);
        rig.tick();
        QVERIFY(rig.offer->shown());
        QCOMPARE(rig.searches, searches + 1);
    }

    void aDeclinedPageIsNotOfferedAgain()
    {
        OfferRig rig;
        rig.tick();
        QVERIFY(rig.offer->shown());
        rig.offer->decline();
        QVERIFY(!rig.offer->shown());
        rig.tick();
        QVERIFY(!rig.offer->shown());
        rig.page = ArticleOffer::Found{QStringLiteral("https://a.example/2"), {0, 100, 800, 600}};
        rig.tick();
        QVERIFY(rig.offer->shown());
        QCOMPARE(rig.offer->page(), QStringLiteral("https://a.example/2"));
        rig.page = ArticleOffer::Found{QStringLiteral("https://a.example/1"), {0, 100, 800, 600}};
        rig.tick();
        QVERIFY(!rig.offer->shown());
    }

    void theSettingOffStopsTheChecks()
    {
        OfferRig rig;
        rig.tick();
        QVERIFY(rig.offer->shown());
        rig.settings.setOffersArticles(false);
        QVERIFY(!rig.offer->shown());
        QVERIFY(!rig.offer->isChecking());
        const int searches = rig.searches;
        rig.tick();
        rig.tick();
        QCOMPARE(rig.searches, searches);
        rig.settings.setOffersArticles(true);
        rig.tick();
        QVERIFY(rig.offer->shown());
    }

    void aSlowSearchSkipsTicks()
    {
        OfferRig rig;
        rig.gate.holds = true;
        rig.tick();
        rig.tick();
        rig.tick();
        QCOMPARE(rig.searches, 1);
        QVERIFY(!rig.offer->shown());
        rig.gate.open();
        QTRY_VERIFY(rig.offer->shown());
        rig.gate.holds = false;
        rig.tick();
        QCOMPARE(rig.searches, 2);
    }

    void readingTheArticle_data()
    {
        QTest::addColumn<bool>("hasText");
        QTest::newRow("its text") << true;
        QTest::newRow("no text") << false;
    }
    void readingTheArticle()
    {
        QFETCH(bool, hasText);
        OfferRig rig;
        rig.tick();
        QVERIFY(rig.offer->shown());
        if (!hasText)
            rig.text.reset();
        rig.offer->readArticle();
        QCoreApplication::processEvents();
        QVERIFY(!rig.offer->shown());
        QCOMPARE(rig.read, hasText ? QStringList{QStringLiteral("The article's words.")} : QStringList());
        QCOMPARE(rig.notices,
                 hasText ? QStringList() : QStringList{QStringLiteral("Could not get this page's article.")});
    }
};

VANTORIX_TEST(ArticleOfferTest)
#include "tst_ArticleOffer.moc"
