// Permission help panel placement and poll, the permissions section, and the
// Linux reading of the accessibility bus.

#include "account/AccountSettings.h"
#include "account/PermissionHelpController.h"
#include "account/PermissionsSectionModel.h"
#include "account/PermissionStepModel.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"

#include <QLocale>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

struct FakePanel : HelpPanelHost {
    QRect rect;
    bool shown = false;
    int frameSets = 0;
    QRect frame() const override { return rect; }
    void setFrame(const QRect &f) override
    {
        rect = f;
        ++frameSets;
    }
    void orderFront() override { shown = true; }
    void orderOut() override { shown = false; }
    bool isShown() const override { return shown; }
};

struct HelpRig {
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    FakePanel *panel = nullptr;
    int refreshPosts = 0;
    PermissionHelpController controller{
        {[this](PermissionHelpController &) {
             auto p = std::make_unique<FakePanel>();
             panel = p.get();
             return std::unique_ptr<HelpPanelHost>(std::move(p));
         },
         [] {
             return QList<PermissionHelpController::Screen>{{QRect(0, 0, 1440, 900), QRect(0, 25, 1440, 875)}};
         }},
        permissions,
        settings,
        notifications,
        clock};
    HelpRig()
    {
        notifications.observe(accountsettings::kPermissionsDidRefreshNotification, &controller,
                              [this] { ++refreshPosts; });
    }
    void show(PrivacyPane pane)
    {
        controller.show(pane);
        QCoreApplication::processEvents();
    }
};

// The accessibility bus's status object, as at-spi2-core publishes it.
class A11yStatus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
public:
    explicit A11yStatus(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    bool isEnabled() const { return enabled; }
    bool enabled = false;
};

} // namespace

class PermissionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelFrame_data();
    void panelFrame();
    void helpPollClosesOnceGranted();
    void secondShowKeepsOnePanelAndTimer();
    void grantedAlreadyKeepsThePanel();
    void availableMicrophoneShowsNoHelp();
    void sectionBanner_data();
    void sectionBanner();
    void sectionCardsAndActions();
    void accessibilityBusReadWithinOnePoll();
    void automationIsWhetherTheDisplayTakesKeys();
    void automationLookedAtWhenFirstShown();
    void contactsCardSaysWhatWasNotSynced_data();
    void contactsCardSaysWhatWasNotSynced();
};

void PermissionsTest::panelFrame_data()
{
    QTest::addColumn<QRect>("visible");
    QTest::addColumn<QRect>("window"); // null: no settings window
    QTest::addColumn<QRect>("expected");
    const QRect v(0, 25, 1440, 875); // bottom edge at 900
    QTest::newRow("no window: centred, 12 above the bottom") << v << QRect() << QRect(500, 900 - 12 - 108, 440, 108);
    QTest::newRow("below a window: top 26 above its bottom")
        << v << QRect(300, 100, 800, 600) << QRect(480, 700 - 26, 440, 108);
    QTest::newRow("window near the bottom: 8 above it")
        << v << QRect(300, 300, 800, 590) << QRect(480, 900 - 8 - 108, 440, 108);
    QTest::newRow("window at the left edge: 8 inside") << v << QRect(0, 100, 410, 600) << QRect(8, 674, 440, 108);
    QTest::newRow("window at the right edge: 8 inside")
        << v << QRect(1300, 100, 500, 600) << QRect(1440 - 440 - 8, 674, 440, 108);
    QTest::newRow("narrow screen: 16 narrower")
        << QRect(0, 0, 400, 800) << QRect() << QRect(8, 800 - 12 - 108, 384, 108);
}

void PermissionsTest::panelFrame()
{
    QFETCH(QRect, visible);
    QFETCH(QRect, window);
    QFETCH(QRect, expected);
    const std::optional<QRect> anchor = window.isNull() ? std::nullopt : std::optional<QRect>(window);
    QCOMPARE(PermissionHelpController::panelFrame(anchor, visible), expected);
}

void PermissionsTest::helpPollClosesOnceGranted()
{
    HelpRig rig;
    rig.show(PrivacyPane::Microphone);
    QCOMPARE(rig.settings.openedPanes, QStringList{"Privacy_Microphone"});
    QVERIFY(rig.panel && rig.panel->shown);
    QCOMPARE(rig.panel->rect, QRect(500, 780, 440, 108)); // no settings window known
    rig.clock.advance(500);
    QCOMPARE(rig.refreshPosts, 1);
    QVERIFY(rig.panel->shown);
    const int frames = rig.panel->frameSets;
    rig.clock.advance(500);
    QCOMPARE(rig.panel->frameSets, frames); // an unchanged frame is not set again
    rig.settings.front = PrivacySettings::Front::Other;
    rig.clock.advance(500);
    QVERIFY(!rig.panel->shown);
    rig.settings.front = PrivacySettings::Front::SettingsOrSelf;
    rig.permissions.microphone = Permissions::Status::Authorized;
    rig.clock.advance(500);
    QVERIFY(!rig.panel->shown);
    QVERIFY(!rig.controller.isPolling());
    const int posts = rig.refreshPosts;
    rig.clock.advance(2000);
    QCOMPARE(rig.refreshPosts, posts);

    // Limited contacts access does not count; automation never does.
    HelpRig other;
    other.permissions.contacts = Permissions::Status::Limited;
    other.show(PrivacyPane::Contacts);
    other.clock.advance(500);
    QVERIFY(other.controller.isPolling());
}

// "Open Settings" for a permission the user has: the panel that says where
// the setting is stays up (it closed at the first look before, showing
// nothing), and the desktop's settings program is asked for that pane.
void PermissionsTest::grantedAlreadyKeepsThePanel()
{
    HelpRig rig;
    rig.permissions.contacts = Permissions::Status::Authorized;
    rig.show(PrivacyPane::Contacts);
    QCOMPARE(rig.settings.openedPanes, QStringList{"Privacy_Contacts"});
    QVERIFY(rig.panel && rig.panel->shown);
    rig.clock.advance(2000);
    QVERIFY(rig.panel->shown);
    QVERIFY(rig.controller.isPolling());
    // It still follows the front: away from the settings, it steps aside.
    rig.settings.front = PrivacySettings::Front::Other;
    rig.clock.advance(500);
    QVERIFY(!rig.panel->shown);
}

// The microphone's advice is for a microphone the program cannot use: with
// one it can, nothing opens, and a panel up for it closes.
void PermissionsTest::availableMicrophoneShowsNoHelp()
{
    HelpRig rig;
    rig.permissions.microphone = Permissions::Status::Authorized;
    rig.show(PrivacyPane::Microphone);
    QVERIFY(rig.settings.openedPanes.isEmpty());
    QCOMPARE(rig.settings.applicationOpens, 0);
    QVERIFY(!rig.panel || !rig.panel->shown);
    QVERIFY(!rig.controller.isPolling());

    HelpRig up;
    up.permissions.microphone = Permissions::Status::Denied;
    up.show(PrivacyPane::Microphone);
    QVERIFY(up.panel && up.panel->shown);
    up.permissions.microphone = Permissions::Status::Authorized;
    up.show(PrivacyPane::Microphone);
    QVERIFY(!up.panel->shown);
    QVERIFY(!up.controller.isPolling());
}

void PermissionsTest::secondShowKeepsOnePanelAndTimer()
{
    HelpRig rig;
    rig.settings.paneOpens = false;
    rig.show(PrivacyPane::Microphone);
    FakePanel *first = rig.panel;
    rig.show(PrivacyPane::Accessibility);
    QCOMPARE(rig.panel, first);
    QCOMPARE(rig.settings.applicationOpens, 2); // the pane address failed: the program itself
    QCOMPARE(privacypane::firstLine(rig.controller.pane()), QString("Drag this app up to"));
    QCOMPARE(privacypane::secondLine(rig.controller.pane()), QString("Accessibility"));
    QCOMPARE(rig.clock.pendingTimers(), 1);
    rig.clock.advance(500);
    QCOMPARE(rig.refreshPosts, 1);
}

void PermissionsTest::sectionBanner_data()
{
    QTest::addColumn<int>("microphone");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QString>("title"); // empty: no banner
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("microphone denied") << 2 << true << 3 << "Vantorix is missing a permission"
                                       << "Turn on Microphone below.";
    QTest::newRow("both missing") << 0 << false << 3 << "Vantorix is missing 2 permissions"
                                  << "Turn on Microphone and Accessibility below.";
    QTest::newRow("contacts alone") << 3 << true << 2 << ""
                                    << "";
}

void PermissionsTest::sectionBanner()
{
    QFETCH(int, microphone);
    QFETCH(bool, trusted);
    QFETCH(int, contacts);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    permissions.microphone = Permissions::Status(microphone);
    permissions.contacts = Permissions::Status(contacts);
    permissions.accessibility = trusted;
    PermissionsSectionModel section(permissions, notifications, clock, nullptr);
    QVERIFY(!section.bannerVisible()); // nothing read yet
    section.refreshStatuses();
    QCOMPARE(section.bannerVisible(), !title.isEmpty());
    if (!title.isEmpty()) {
        QCOMPARE(section.bannerTitle(), title);
        QCOMPARE(section.bannerSubtitle(), subtitle);
    }
}

void PermissionsTest::sectionCardsAndActions()
{
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    permissions.microphone = Permissions::Status::Denied;
    permissions.contacts = Permissions::Status::Limited;
    QList<PrivacyPane> helps;
    PermissionsSectionModel section(permissions, notifications, clock, [&](PrivacyPane p) { helps << p; });
    notifications.post(accountsettings::kPermissionsDidRefreshNotification);
    QVERIFY(section.hasChecked());
    const auto cards = section.cards();
    QCOMPARE(cards.at(0).status, QString("Denied"));
    QCOMPARE(cards.at(0).tint, PermissionsSectionModel::Tint::Red);
    QCOMPARE(cards.at(0).buttonTitle(), QString("Open Settings"));
    QCOMPARE(cards.at(1).status, QString("Unknown"));
    QCOMPARE(cards.at(1).tint, PermissionsSectionModel::Tint::Gray);
    QCOMPARE(cards.at(2).buttonTitle(), QString("Enable"));
    QCOMPARE(cards.at(2).accessibilityLabel(), QString("Enable Accessibility Access"));
    QCOMPARE(cards.at(2).accessibilityIdentifier(), QString("permission-accessibility-access"));
    QCOMPARE(cards.at(3).status, QString("Check in Settings"));
    // The user's words: no names of X11 extensions.
    for (const auto &card : cards)
        QVERIFY2(!card.description.contains(QStringLiteral("XTest"))
                     && !card.description.contains(QStringLiteral("fallback")),
                 qPrintable(card.description));
    QCOMPARE(cards.at(3).accessibilityLabel(), QString("Open Automation Access settings"));
    section.openSettings(PermissionsSectionModel::CardKind::Automation);
    section.enable(PermissionsSectionModel::CardKind::Accessibility);
    QCOMPARE(helps, (QList<PrivacyPane>{PrivacyPane::Automation, PrivacyPane::Accessibility}));

    permissions.automation = false;
    section.refreshStatuses();
    section.enable(PermissionsSectionModel::CardKind::Automation);
    QCOMPARE(permissions.automationProbes, 1);
    permissions.automation = true;
    clock.advance(749);
    QCOMPARE(section.automationStatus(), std::optional<bool>(false));
    clock.advance(1);
    QCOMPARE(section.automationStatus(), std::optional<bool>(true));

    // A desktop without an address book: nothing to turn on, said in grey.
    permissions.contacts = Permissions::Status::Restricted;
    section.refreshStatuses();
    QCOMPARE(section.cards().at(1).status, QString("Not on this desktop"));
    QCOMPARE(section.cards().at(1).tint, PermissionsSectionModel::Tint::Gray);
    helps.clear();
    section.openSettings(PermissionsSectionModel::CardKind::Contacts);
    QVERIFY(helps.isEmpty());
}

// Giving contacts access on the card starts the sync: the card says how many
// contacts the sync left out, once access is there.
void PermissionsTest::contactsCardSaysWhatWasNotSynced_data()
{
    QTest::addColumn<Permissions::Status>("status");
    QTest::addColumn<int>("notSynced");
    QTest::addColumn<QString>("description");
    const QString plain = QStringLiteral("Required for AI calling features");
    QTest::newRow("all synced") << Permissions::Status::Authorized << 0 << plain;
    QTest::newRow("some left out") << Permissions::Status::Authorized << 1234
                                   << plain
            + QStringLiteral(" · %1 not synced (a name or number too long, or too many contacts)")
                  .arg(QLocale().toString(1234));
    QTest::newRow("no access: nothing synced to speak of") << Permissions::Status::Denied << 3 << plain;
}

void PermissionsTest::contactsCardSaysWhatWasNotSynced()
{
    QFETCH(Permissions::Status, status);
    QFETCH(int, notSynced);
    QFETCH(QString, description);
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    permissions.contacts = status;
    PermissionsSectionModel section(permissions, notifications, clock, nullptr);
    qsizetype count = 0;
    section.setContactsNotSynced([&count] { return count; });
    section.refreshStatuses();
    QCOMPARE(section.cards().at(1).description, QStringLiteral("Required for AI calling features"));
    QSignalSpy changed(&section, &PermissionsSectionModel::changed);
    count = notSynced;
    section.contactsSyncChanged();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(section.cards().at(1).description, description);
}

void PermissionsTest::accessibilityBusReadWithinOnePoll()
{
    if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
        QSKIP("dbus-daemon is not installed");
    // A private session bus for this test.
    QProcess bus;
    bus.start("dbus-daemon", {"--session", "--nofork", "--print-address"});
    QVERIFY(bus.waitForReadyRead(5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    {
        QDBusConnection service = QDBusConnection::connectToBus(address, "a11y-service");
        QVERIFY(service.isConnected());
        QObject statusObject;
        auto *status = new A11yStatus(&statusObject);
        QVERIFY(service.registerObject("/org/a11y/bus", &statusObject));
        QVERIFY(service.registerService("org.a11y.Bus"));

        LinuxPermissions permissions(QDBusConnection::connectToBus(address, "a11y-client"));
        QSignalSpy changed(&permissions, &Permissions::changed);
        QVERIFY(!permissions.accessibilityAnswered());
        permissions.refresh();
        QTRY_COMPARE(permissions.pendingReads(), 0);
        QVERIFY(!permissions.accessibilityTrusted());
        // The first answer is told even though it changes no value.
        QVERIFY(permissions.accessibilityAnswered());
        QCOMPARE(changed.count(), 1);

        // Turned on while the paste step is shown: seen with the next poll.
        ManualClock clock;
        PermissionStepModel step(PermissionStepModel::Kind::Paste, permissions, clock, nullptr, nullptr);
        QTRY_COMPARE(permissions.pendingReads(), 0);
        QVERIFY(!step.isTrusted());
        status->enabled = true;
        clock.advance(PermissionStepModel::kPollMs);
        QTRY_VERIFY_WITH_TIMEOUT(step.isTrusted(), 2000);
        QVERIFY(permissions.accessibilityTrusted());
        QCOMPARE(changed.count(), 2);
        service.unregisterService("org.a11y.Bus");
        permissions.refresh();
        QTRY_VERIFY(!permissions.accessibilityTrusted());
    }
    QDBusConnection::disconnectFromBus("a11y-service");
    QDBusConnection::disconnectFromBus("a11y-client");
    bus.terminate();
    bus.waitForFinished(3000);
}

VANTORIX_TEST(PermissionsTest)
// X11 asks no one's consent for typed keys: the automation card says whether
// the display takes them once the program has looked, and follows a change.
void PermissionsTest::automationIsWhetherTheDisplayTakesKeys()
{
    ManualClock clock;
    NotificationCenter notifications;
    LinuxPermissions permissions(QDBusConnection(QStringLiteral("no-bus")));
    PermissionsSectionModel section(permissions, notifications, clock, nullptr);
    section.refreshStatuses();
    const auto automationCard = [&section] { return section.cards().at(3); };
    QCOMPARE(automationCard().status, QString("Check in Settings"));

    QSignalSpy changed(&permissions, &Permissions::changed);
    permissions.setAutomationAvailable(true);
    permissions.setAutomationAvailable(true);
    QCOMPARE(changed.count(), 1);
    section.refreshStatuses();
    QCOMPARE(automationCard().status, QString("Granted"));
    QCOMPARE(automationCard().tint, PermissionsSectionModel::Tint::Green);

    permissions.setAutomationAvailable(false); // no XTest on this display
    section.refreshStatuses();
    QCOMPARE(automationCard().status, QString("Not Granted"));
    QCOMPARE(changed.count(), 2);
}

// The program's look at the display (it opens a connection) waits for the
// first read of the status, and is made once.
void PermissionsTest::automationLookedAtWhenFirstShown()
{
    ManualClock clock;
    NotificationCenter notifications;
    LinuxPermissions permissions(QDBusConnection(QStringLiteral("no-bus")));
    int looks = 0;
    permissions.setAutomationProbe([&looks] {
        ++looks;
        return true;
    });
    PermissionsSectionModel section(permissions, notifications, clock, nullptr);
    QCOMPARE(looks, 0);
    section.refreshStatuses();
    QCOMPARE(section.cards().at(3).status, QString("Granted"));
    section.refreshStatuses();
    QCOMPARE(looks, 1);
}

#include "tst_Permissions.moc"
