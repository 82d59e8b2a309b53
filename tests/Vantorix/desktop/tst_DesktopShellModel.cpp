// The desktop window's state: which layer shows, the page to return to from
// Settings and Upgrade, the history filter, the statistics
// guard and the one session-renewal timer.

#include "desktop/DesktopSettings.h"
#include "desktop/DesktopShellModel.h"
#include "support/TestRunner.h"

#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct ShellRig {
    ManualClock clock;
    UserDefaults defaults;
    NotificationCenter notifications;
    QString email = QStringLiteral("ada@x");
    std::optional<QString> token = QStringLiteral("tok");
    int reconnects = 0;
    int refreshes = 0;
    int dictionaryLoads = 0;
    int suggestionRefreshes = 0;
    int statsFetches = 0;
    std::function<void()> statsDone;
    std::unique_ptr<DesktopShellModel> model;

    ShellRig()
    {
        settings::write(defaults, foundationsettings::kIsConnectedToWebapp, true);
        settings::write(defaults, foundationsettings::kHasCompletedOnboarding, true);
    }
    DesktopShellModel &make()
    {
        DesktopShellModel::Roles r;
        r.userEmail = [this] { return email; };
        r.accessToken = [this] { return token; };
        r.reconnectOnAppear = [this] { ++reconnects; };
        r.periodicTokenRefresh = [this] { ++refreshes; };
        r.loadDictionary = [this] { ++dictionaryLoads; };
        r.refreshShortcutSuggestions = [this] { ++suggestionRefreshes; };
        r.fetchStats = [this](std::function<void()> done) {
            ++statsFetches;
            statsDone = std::move(done);
        };
        model = std::make_unique<DesktopShellModel>(defaults, notifications, clock, std::move(r));
        return *model;
    }
};

} // namespace

class DesktopShellModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layers_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<int>("layer");
        using L = DesktopShellModel::Layer;
        QTest::newRow("signed in") << "ada@x" << true << "tok" << true << int(L::Main);
        QTest::newRow("connected flag off") << "ada@x" << false << "tok" << true << int(L::SignIn);
        QTest::newRow("empty e-mail") << "" << true << "tok" << true << int(L::SignIn);
        QTest::newRow("empty token") << "ada@x" << true << "" << true << int(L::SignIn);
        QTest::newRow("not onboarded") << "ada@x" << true << "tok" << false << int(L::Onboarding);
    }
    void layers()
    {
        QFETCH(QString, email);
        QFETCH(bool, connected);
        QFETCH(QString, token);
        QFETCH(bool, onboarded);
        QFETCH(int, layer);
        ShellRig rig;
        rig.email = email;
        rig.token = token;
        settings::write(rig.defaults, foundationsettings::kIsConnectedToWebapp, connected);
        settings::write(rig.defaults, foundationsettings::kHasCompletedOnboarding, onboarded);
        QCOMPARE(int(rig.make().layer()), layer);
    }

    void resetOnboardingCoversSettings()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.select(AppTab::Settings);
        QSignalSpy layer(&m, &DesktopShellModel::layerChanged);
        m.resetOnboarding();
        QCOMPARE(m.layer(), DesktopShellModel::Layer::Onboarding);
        QCOMPARE(layer.count(), 1);
        QVERIFY(!rig.defaults.contains(foundationsettings::kHasCompletedOnboarding.name));
        m.finishOnboarding();
        QCOMPARE(m.layer(), DesktopShellModel::Layer::Main);
        QCOMPARE(m.selectedTab(), AppTab::Settings);
    }

    void settingsAndUpgradeReturnToThePageBefore()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.select(AppTab::Dictionary);
        m.select(AppTab::Settings);
        m.closeSettings();
        QCOMPARE(m.selectedTab(), AppTab::Dictionary);
        m.select(AppTab::History);
        m.select(AppTab::Settings);
        m.select(AppTab::Upgrade); // upgrade from settings: back goes past settings
        m.closeSettings();
        QCOMPARE(m.selectedTab(), AppTab::History);
    }

    void historyFilterKeptOnlyForSettings()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.openApplicationHistory(QStringLiteral("Editor"));
        QCOMPARE(m.selectedTab(), AppTab::History);
        m.select(AppTab::Settings);
        QCOMPARE(m.historyAppFilter(), std::optional<QString>(QStringLiteral("Editor")));
        m.closeSettings();
        m.select(AppTab::Home);
        QCOMPARE(m.historyAppFilter(), std::nullopt);
    }

    void dictionaryChangesReloadTheDictionary()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.select(AppTab::Dictionary);
        QCOMPARE(rig.suggestionRefreshes, 1);
        rig.notifications.post(DesktopShellModel::kDictionaryChanged);
        QCOMPARE(rig.dictionaryLoads, 1);
    }

    void openSettingsPaneStoresThePane()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.openSettingsPane(QStringLiteral("shortcuts"));
        QCOMPARE(settings::read(rig.defaults, desktopsettings::kSettingsPane), QStringLiteral("shortcuts"));
        QCOMPARE(m.selectedTab(), AppTab::Settings);
    }

    void oneStatisticsFetchAtATime()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.appear(); // connected: dictionary and statistics
        QCOMPARE(rig.statsFetches, 1);
        m.select(AppTab::Dictionary);
        m.select(AppTab::Home); // still running: no second fetch
        QCOMPARE(rig.statsFetches, 1);
        rig.statsDone();
        m.select(AppTab::Dictionary);
        m.select(AppTab::Home);
        QCOMPARE(rig.statsFetches, 2);
        rig.statsDone();
        settings::write(rig.defaults, foundationsettings::kUseLocalServer, true);
        m.select(AppTab::Dictionary);
        m.select(AppTab::Home);
        QCOMPARE(rig.statsFetches, 2);
    }

    void signedOutLoadsNothing()
    {
        ShellRig rig;
        rig.token.reset();
        settings::write(rig.defaults, foundationsettings::kIsConnectedToWebapp, false);
        DesktopShellModel &m = rig.make();
        m.appear();
        QCOMPARE(rig.dictionaryLoads, 0);
        QCOMPARE(rig.statsFetches, 0);
        QCOMPARE(rig.reconnects, 1); // the renewal is asked whoever is signed in
    }

    void twoAppearancesLeaveOneTimer()
    {
        ShellRig rig;
        DesktopShellModel &m = rig.make();
        m.appear();
        m.appear();
        QCOMPARE(rig.clock.pendingTimers(), 1);
        rig.clock.advance(DesktopShellModel::kTokenRefreshIntervalMs);
        QCOMPARE(rig.refreshes, 1);
        rig.token = QString(); // no token stored: the tick does nothing
        rig.clock.advance(DesktopShellModel::kTokenRefreshIntervalMs);
        QCOMPARE(rig.refreshes, 1);
        QCOMPARE(rig.clock.pendingTimers(), 1);
        m.disappear();
        QCOMPARE(rig.clock.pendingTimers(), 0);
        QVERIFY(!m.hasTokenRefreshTimer());
    }
};

VANTORIX_TEST(DesktopShellModelTest)
#include "tst_DesktopShellModel.moc"
