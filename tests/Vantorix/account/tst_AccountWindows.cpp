// The desktop window's choice of page and the sign-in panel's owner, on the
// program's own account wiring.

#include "MemorySession.h"
#include "ViewModelHarness.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "account/PlanStore.h"
#include "account/SignInCallback.h"
#include "api/APIService.h"
#include "desktop/DesktopNavigation.h"
#include "desktop/views/DesktopWindow.h"
#include "app/AccountWindows.h"
#include "app/AppServices.h"
#include "app/AccountWiring.h"
#include "support/TestRunner.h"

#include "platform/Platform.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"
#include "platform/memory/MemoryUrlOpener.h"
#include "platform/memory/MemorySecretStore.h"

#include "foundation/SessionCredentialStore.h"

#include "account/views/UpgradePageView.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarView.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/permissions/views/PermissionsSectionAppView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

struct AccountWindowsRig {
    platform::MemoryServices platform;
    AppServices app{platform.services()};
    MemorySession session{platform};
    harness::Harness h;
    APIService api{APIService::Services{[this]() -> UserDefaults & { return platform.defaults(); }, platform.clock(),
                                        session.credentials, session.manager},
                   APIService::Origins{"http://127.0.0.1:9", "http://127.0.0.1:9"}};
    MemoryUrlOpener opener;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    std::unique_ptr<wiring::AccountShell> account;
    std::unique_ptr<wiring::AccountWindows> windows;
    AccountWindowsRig()
    {
        wiring::AccountShell::Services s;
        s.api = &api;
        s.defaults = &platform.defaults();
        s.clock = &h.clock;
        s.scheduler = &h.clock;
        s.notifications = &h.notifications;
        s.opener = &opener;
        s.permissions = &permissions;
        s.privacySettings = &settings;
        account = std::make_unique<wiring::AccountShell>(*h.vm, app, s);
        windows = std::make_unique<wiring::AccountWindows>(*account);
    }
    void signIn(const QString &email)
    {
        session.credentials.saveAccessToken("tok");
        platform.defaults().setBool("is_connected_to_webapp", true);
        h.vm->setUserEmail(email);
    }
};

} // namespace

class AccountWindowsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void desktopWindowPages();
    void pageRequestWaitsForTheWindow();
    void pagesThroughTheSidebar();
    void keptPagesComeBackAsTheyWere();
    void logOutFromTheProfileMenu();
    void oneSignInPanelClosedBySignIn();
    void unsolicitedLinkAsksInAWindow();
};

void AccountWindowsTest::desktopWindowPages()
{
    AccountWindowsRig rig;
    rig.h.vm->setUserEmail(QString());
    DesktopWindow &window = rig.windows->desktopWindow();
    QCOMPARE(window.layer(), DesktopWindow::Layer::SignIn);
    // E-mail alone, then the flag: still signed out until the token is there too.
    rig.h.vm->setUserEmail("ann@example.com");
    QCOMPARE(window.layer(), DesktopWindow::Layer::SignIn);
    rig.platform.defaults().setBool("is_connected_to_webapp", true);
    rig.session.credentials.saveAccessToken("tok");
    rig.h.vm->setUserEmail("ann@example.org");
    QCOMPARE(window.layer(), DesktopWindow::Layer::Onboarding); // onboarding not completed

    rig.platform.defaults().setBool("has_completed_onboarding", true);
    window.contentShown();
    QCOMPARE(window.layer(), DesktopWindow::Layer::Main);
    window.resetOnboarding();
    QVERIFY(!rig.platform.defaults().contains("has_completed_onboarding"));
    QCOMPARE(window.layer(), DesktopWindow::Layer::Onboarding);
}

void AccountWindowsTest::pageRequestWaitsForTheWindow()
{
    AccountWindowsRig rig;
    rig.signIn("ann@example.com");
    rig.platform.defaults().setBool("has_completed_onboarding", true);
    wiring::AccountWindows *windows = nullptr;
    int shown = 0;
    DesktopNavigation navigation([&] {
        ++shown;
        if (windows)
            windows->showDesktopWindow();
    });
    // Asked before the window exists: the request waits for it.
    navigation.open(AppTab::Upgrade);
    QCOMPARE(shown, 1);
    QVERIFY(navigation.hasPending());
    wiring::AccountWindows::Options options;
    options.navigation = &navigation;
    rig.windows = std::make_unique<wiring::AccountWindows>(*rig.account, options);
    windows = rig.windows.get();
    DesktopWindow &window = rig.windows->desktopWindow();
    QCOMPARE(window.model().selectedTab(), AppTab::Upgrade);
    QVERIFY(!navigation.hasPending());
    // Asked while it exists: shown at once, on the page.
    window.select(AppTab::Settings);
    navigation.open(AppTab::Upgrade);
    QCOMPARE(shown, 2);
    QVERIFY(window.isVisible());
    QCOMPARE(window.model().selectedTab(), AppTab::Upgrade);
    QVERIFY(!navigation.hasPending());
}

void AccountWindowsTest::pagesThroughTheSidebar()
{
    AccountWindowsRig rig;
    rig.signIn("ann@example.com");
    rig.platform.defaults().setBool("has_completed_onboarding", true);
    DesktopWindow &window = rig.windows->desktopWindow();
    window.show();
    QCOMPARE(window.layer(), DesktopWindow::Layer::Main);
    // A page nobody provides yet says so.
    QTest::mouseClick(window.sidebar()->row("History"), Qt::LeftButton);
    auto *label = qobject_cast<QLabel *>(window.currentPage());
    QVERIFY(label);
    QCOMPARE(label->text(), DesktopWindow::notAvailableText());
    // Settings alone, then Upgrade from there; back returns to History.
    QTest::mouseClick(window.sidebar()->row("Settings"), Qt::LeftButton);
    QVERIFY(!window.sidebar()->isVisibleTo(&window));
    QVERIFY(qobject_cast<SettingsPage *>(window.currentPage()));
    window.select(AppTab::Upgrade);
    QVERIFY(qobject_cast<UpgradePageView *>(window.currentPage()));
    window.model().closeSettings();
    QCOMPARE(window.model().selectedTab(), AppTab::History);
    // The settings page's own way back.
    window.select(AppTab::Settings);
    auto *back = window.currentPage()->findChild<QToolButton *>("settings-back");
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(window.model().selectedTab(), AppTab::History);
    QVERIFY(window.sidebar()->isVisibleTo(&window));
}

// The dictionary page and the pages nobody provides are made once and shown
// again; the settings page is made at each showing (it reads what it shows
// afresh). One page in the page area at a time.
void AccountWindowsTest::keptPagesComeBackAsTheyWere()
{
    AccountWindowsRig rig;
    rig.signIn("ann@example.com");
    rig.platform.defaults().setBool("has_completed_onboarding", true);
    DesktopWindow &window = rig.windows->desktopWindow();
    window.show();
    const auto visiblePages = [&window] {
        int shown = 0;
        for (QObject *child : window.currentPage()->parentWidget()->children())
            if (child->isWidgetType() && static_cast<QWidget *>(child)->isVisibleTo(&window))
                ++shown;
        return shown;
    };
    QTest::mouseClick(window.sidebar()->row("History"), Qt::LeftButton);
    QPointer<QWidget> history = window.currentPage();
    // A kept page comes back as the same widget; the others go once hidden.
    QTest::mouseClick(window.sidebar()->row("Meetings"), Qt::LeftButton);
    QPointer<QWidget> meetings = window.currentPage();
    QVERIFY(meetings && meetings != history);
    QTest::mouseClick(window.sidebar()->row("History"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.currentPage(), history.data());
    QVERIFY(meetings);
    QVERIFY(!meetings->isVisibleTo(&window));
    QCOMPARE(visiblePages(), 1);
    QTest::mouseClick(window.sidebar()->row("Meetings"), Qt::LeftButton);
    QCOMPARE(window.currentPage(), meetings.data());
    QCOMPARE(visiblePages(), 1);

    // The dictionary page is made afresh each time, with the search it had.
    QTest::mouseClick(window.sidebar()->row("Dictionary"), Qt::LeftButton);
    QPointer<QWidget> dictionary = window.currentPage();
    QCOMPARE(dictionary->objectName(), QString("dictionary-page"));
    auto *search = dictionary->findChild<QLineEdit *>();
    QVERIFY(search);
    search->setText("kube");
    QTest::mouseClick(window.sidebar()->row("History"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(window.currentPage(), history.data());
    QTest::mouseClick(window.sidebar()->row("Dictionary"), Qt::LeftButton);
    QCOMPARE(window.currentPage()->objectName(), QString("dictionary-page"));
    QCOMPARE(window.currentPage()->findChild<QLineEdit *>()->text(), QString("kube"));
    QCOMPARE(visiblePages(), 1);

    window.select(AppTab::Settings);
    QPointer<QWidget> settings = window.currentPage();
    window.model().closeSettings();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!settings);
    QCOMPARE(window.currentPage()->objectName(), QString("dictionary-page"));
    window.select(AppTab::Settings);
    QVERIFY(qobject_cast<SettingsPage *>(window.currentPage()));
}

void AccountWindowsTest::logOutFromTheProfileMenu()
{
    AccountWindowsRig rig;
    rig.signIn("ann@example.com");
    rig.platform.defaults().setBool("has_completed_onboarding", true);
    const QString device = rig.app.sessionManager().deviceID();
    DesktopWindow &window = rig.windows->desktopWindow();
    window.show();
    window.sidebar()->openProfileMenu();
    QVERIFY(window.sidebar()->profileMenu());
    QTest::mouseClick(window.sidebar()->profileMenu()->row("Log Out"), Qt::LeftButton);
    // At once, whatever the service does with the disconnect.
    QCOMPARE(rig.h.vm->userEmail(), QString());
    QVERIFY(!rig.session.credentials.loadAccessToken());
    QVERIFY(!rig.platform.defaults().boolValue("is_connected_to_webapp"));
    QVERIFY(rig.app.sessionManager().deviceID() != device);
    QCOMPARE(window.layer(), DesktopWindow::Layer::SignIn);
}

void AccountWindowsTest::oneSignInPanelClosedBySignIn()
{
    AccountWindowsRig rig;
    rig.h.vm->setUserEmail(QString());
    rig.windows->showSignInPrompt(std::optional<QString>("Open chat"));
    SignInPanel *first = rig.windows->signInPanel();
    QVERIFY(first);
    first->setAttribute(Qt::WA_DontShowOnScreen);
    rig.windows->showCompactSignIn("another headline", nullptr);
    QCOMPARE(rig.windows->signInPanel(), first); // the same one, its first headline kept

    // A panel fading out is replaced; its late close leaves the new one.
    first->dismiss();
    rig.windows->showCompactSignIn("second", nullptr);
    SignInPanel *second = rig.windows->signInPanel();
    QVERIFY(second && second != first);
    QTest::qWait(300);
    QCOMPARE(rig.windows->signInPanel(), second);

    rig.signIn("bob@example.com");
    QTRY_VERIFY(second->isClosing());
    QTRY_VERIFY(!rig.windows->signInPanel());
}

void AccountWindowsTest::unsolicitedLinkAsksInAWindow()
{
    AccountWindowsRig rig;
    rig.account->handleURLEvent("vantorix://connect?connect_token=ct&email=eve%40x.io");
    QVERIFY(rig.windows->connectPrompt());
    QVERIFY(rig.windows->connectPrompt()->question().contains("eve@x.io"));
    rig.windows->connectPrompt()->close();
    QVERIFY(!rig.account->signInCallback().hasHeldLink());
}

VANTORIX_TEST(AccountWindowsTest)
#include "tst_AccountWindows.moc"
