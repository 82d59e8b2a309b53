// The program's navigation over the desktop window's shell: a request made
// before the window exists waits for it (the last one wins), one made while it
// exists is served at once, and the page gets its request before its tab is
// selected, also when the tab is selected already.

#include "desktop/DesktopNavigation.h"
#include "desktop/DesktopShellModel.h"
#include "foundation/FoundationSettings.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QTest>
#include <memory>

namespace {

// A request of one page's own type.
struct WordRequest {
    QString word;
};

struct NavigationRig {
    ManualClock clock;
    UserDefaults defaults;
    NotificationCenter notifications;
    int windowsShown = 0;
    std::unique_ptr<DesktopShellModel> shell;
    // What the shell saw, in order: "request:<tab>:<word>" and "select:<tab>".
    QStringList seen;
    DesktopNavigation navigation{[this] { ++windowsShown; }};

    DesktopShellModel &makeShell()
    {
        settings::write(defaults, foundationsettings::kIsConnectedToWebapp, true);
        settings::write(defaults, foundationsettings::kHasCompletedOnboarding, true);
        DesktopShellModel::Roles roles;
        roles.userEmail = [] { return QStringLiteral("ada@x"); };
        roles.accessToken = [] { return std::optional<QString>(QStringLiteral("tok")); };
        shell = std::make_unique<DesktopShellModel>(defaults, notifications, clock, std::move(roles));
        QObject::connect(shell.get(), &DesktopShellModel::pageRequested, shell.get(),
                         [this](AppTab tab, const PageRequest &request) {
                             const WordRequest *word = request.as<WordRequest>();
                             seen << QStringLiteral("request:%1:%2")
                                         .arg(apptab::rawValue(tab), word ? word->word : QStringLiteral("-"));
                         });
        QObject::connect(shell.get(), &DesktopShellModel::selectedTabChanged, shell.get(),
                         [this](AppTab, AppTab now) { seen << QStringLiteral("select:") + apptab::rawValue(now); });
        return *shell;
    }
};

} // namespace

class DesktopNavigationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestWaitsForTheWindow()
    {
        NavigationRig rig;
        rig.navigation.open(AppTab::Upgrade);
        rig.navigation.open(AppTab::Dictionary, WordRequest{QStringLiteral("Zanzibar")});
        QCOMPARE(rig.windowsShown, 2);
        QVERIFY(rig.navigation.hasPending());
        DesktopShellModel &shell = rig.makeShell();
        rig.navigation.attach(shell);
        // The last request wins; it is served once.
        QCOMPARE(rig.seen, (QStringList{"request:Dictionary:Zanzibar", "select:Dictionary"}));
        QCOMPARE(shell.selectedTab(), AppTab::Dictionary);
        QVERIFY(!rig.navigation.hasPending());
        rig.navigation.attach(shell);
        QCOMPARE(rig.seen.size(), 2);
    }

    void requestReachesTheWindowAtOnce_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("seen");
        QTest::newRow("another page") << int(AppTab::Home)
                                      << QStringList{"request:Dictionary:Kiribati", "select:Dictionary"};
        // The page is shown already: it still gets its request.
        QTest::newRow("the same page") << int(AppTab::Dictionary) << QStringList{"request:Dictionary:Kiribati"};
    }
    void requestReachesTheWindowAtOnce()
    {
        QFETCH(int, first);
        QFETCH(QStringList, seen);
        NavigationRig rig;
        DesktopShellModel &shell = rig.makeShell();
        rig.navigation.attach(shell);
        shell.select(AppTab(first));
        rig.seen.clear();
        rig.navigation.open(AppTab::Dictionary, WordRequest{QStringLiteral("Kiribati")});
        QCOMPARE(rig.windowsShown, 1);
        QCOMPARE(rig.seen, seen);
        QVERIFY(!rig.navigation.hasPending());
    }

    void aGoneWindowLeavesTheRequestWaiting()
    {
        NavigationRig rig;
        rig.navigation.attach(rig.makeShell());
        rig.shell.reset();
        rig.navigation.open(AppTab::Settings);
        QVERIFY(rig.navigation.hasPending());
        rig.navigation.attach(rig.makeShell());
        QCOMPARE(rig.shell->selectedTab(), AppTab::Settings);
    }

    void requestIsReadAsItsOwnType()
    {
        const PageRequest word(WordRequest{QStringLiteral("Tuvalu")});
        QVERIFY(word.as<WordRequest>());
        QCOMPARE(word.as<WordRequest>()->word, QStringLiteral("Tuvalu"));
        QVERIFY(!word.as<QString>());
        QVERIFY(!word.isEmpty());
        const PageRequest none;
        QVERIFY(none.isEmpty());
        QVERIFY(!none.as<WordRequest>());
        const PageRequest copy = word; // a copy, not a request holding a request
        QVERIFY(copy.as<WordRequest>());
    }
};

VANTORIX_TEST(DesktopNavigationTest)

#include "tst_DesktopNavigation.moc"
