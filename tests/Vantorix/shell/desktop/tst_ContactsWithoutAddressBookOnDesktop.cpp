// The contacts page in the real program on a private desktop whose session bus
// cannot start an address book service (VANTORIX_DESKTOP_NO_ADDRESS_BOOK=1): a
// user who gave access on an earlier run still signs in, the launch reads no
// contacts and sends none, and the page says there is no address book, with
// no button to a setting that does not exist. The access given and the marker
// of the last upload are kept for a desktop that has the service again.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "contacts/ContactsSettings.h"
#include "devservice/DevServiceState.h"
#include "foundation/FoundationSettings.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

namespace {

const QString kAddressBookService = QStringLiteral("org.gnome.evolution.dataserver.Sources5");

bool addressBookServiceOnTheBus()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    if (!bus)
        return false;
    return bus->isServiceRegistered(kAddressBookService).value()
        || bus->activatableServiceNames().value().contains(kAddressBookService);
}

// Whether a label of the program's windows that is shown reads `text`.
bool labelReads(LinuxAccessibility &accessibility, qint64 pid, const QString &text)
{
    return desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        return tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXStaticText")
            && (tree.text(node, QStringLiteral("AXTitle")) == text
                || tree.text(node, QStringLiteral("AXValue")) == text)
            && tree.flag(node, QStringLiteral("AXShowing")).value_or(true);
    });
}

// The desktop window on its contacts page (sidebar More → Contacts).
bool openContactsPageWithoutBook(desktop::App &app, LinuxAccessibility &accessibility)
{
    if (!desktop::openDesktopWindowFromTheTray(app))
        return false;
    if (!app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 20000))
        return false;
    const std::optional<QRect> more = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("More"));
    if (!more)
        return false;
    desktop::click(more->center());
    const std::optional<QRect> contacts = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Contacts"));
    if (!contacts)
        return false;
    desktop::click(contacts->center());
    return app.waitForLog(QStringLiteral("[DesktopWindow] Page: Contacts"), 20000);
}

} // namespace

class ContactsWithoutAddressBookOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageSaysThereIsNoAddressBook()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        if (addressBookServiceOnTheBus())
            QSKIP("needs a desktop without the address book service (VANTORIX_DESKTOP_NO_ADDRESS_BOOK=1)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        // Staff with the developer switch, who allowed access and synced on an earlier run.
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        settings::write(d, settingspagessettings::kShowContacts, true);
        settings::write(d, settingspagessettings::kStaffAccountEmail, QStringLiteral("dee@example.com"));
        settings::write(d, contactssettings::kAccess, true);
        settings::write(d, foundationsettings::kContactsUploaded, true);
        settings::write(d, foundationsettings::kContactsUploadSignature, QStringLiteral("signature-of-an-earlier-run"));
        d.synchronize();

        desktop::App app;
        QVERIFY(app.start());
        // Signed in, and the launch's check says why nothing was read.
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 60000), qPrintable(app.log()));
        QVERIFY2(
            app.waitForLog(QStringLiteral("[ContentViewModel] Contacts not read: no address book is available"), 30000),
            qPrintable(app.log()));
        QVERIFY2(!app.log().contains(QStringLiteral("contacts sync: not available")), qPrintable(app.log()));

        QVERIFY2(openContactsPageWithoutBook(app, accessibility), qPrintable(app.log()));
        const QString window = desktop::visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
        QVERIFY(!window.isEmpty());
        // The state's title and message, and the message drawn on screen.
        QVERIFY(QTest::qWaitFor(
            [&] { return labelReads(accessibility, app.pid(), QStringLiteral("Contacts Access Disabled")); }, 20000));
        QVERIFY(
            labelReads(accessibility, app.pid(),
                       QStringLiteral("No address book is available on this computer to load real contacts from.")));
        QString shown;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         shown = desktop::joined(desktop::linesShownIn(window));
                         return shown.contains(QStringLiteral("No address book is available"));
                     },
                     20000),
                 qPrintable(shown));
        // No button leads to a setting that is not there, nor asks again.
        QVERIFY(!desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Open Privacy Settings")));
        QVERIFY(!desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Allow Contacts Access")));
        // Nothing was sent: no empty or partial list took the last one's place.
        QCOMPARE(app.service()
                     .state()
                     .requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/contacts/batch-upload"))
                     .size(),
                 0);
        app.stop();

        // What the user gave and what was synced stay for the next desktop.
        const std::unique_ptr<UserDefaults> afterFile = desktop::programSettings();
        UserDefaults &after = *afterFile;
        QVERIFY(settings::read(after, contactssettings::kAccess));
        QVERIFY(settings::read(after, foundationsettings::kContactsUploaded));
        QCOMPARE(settings::read(after, foundationsettings::kContactsUploadSignature),
                 QStringLiteral("signature-of-an-earlier-run"));
    }
};

VANTORIX_TEST(ContactsWithoutAddressBookOnDesktop)
#include "tst_ContactsWithoutAddressBookOnDesktop.moc"
