// The contacts page in the real program on a private desktop whose address
// book service holds three cards: reached from the sidebar's More group by
// staff with the developer switch, "Allow Contacts Access" shows the three
// cards and sends them to the stand-in once; a second start sends none. A
// card's tap dials through the desktop's "tel:" handler, and says so in a
// toast when there is none.

#include "DesktopSession.h"

#include "support/AddressBookFill.h"
#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString kBatchUpload = QStringLiteral("/vantorix/contacts/batch-upload");

bool addressBookServiceInstalled()
{
    return QFile::exists(QStringLiteral("/usr/libexec/evolution-source-registry"))
        && QFile::exists(QStringLiteral("/usr/libexec/evolution-addressbook-factory"));
}

QString calledFile()
{
    return QDir::homePath() + QStringLiteral("/tel-called");
}

// A dialer of this desktop: the "tel:" handler writes the link it was given.
void installTelHandler()
{
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(apps);
    QFile entry(apps + QStringLiteral("/vantorix-test-dialer.desktop"));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Test Dialer\n"
                "Exec=sh -c 'printf %s \"$1\" > \"$HOME/tel-called\"' dialer %u\n"
                "MimeType=x-scheme-handler/tel;\nNoDisplay=true\n");
    entry.close();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(config);
    QFile list(config + QStringLiteral("/mimeapps.list"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("[Default Applications]\nx-scheme-handler/tel=vantorix-test-dialer.desktop\n");
}

int uploads(desktop::App &app)
{
    return int(app.service().state().requestsTo(QStringLiteral("POST"), kBatchUpload).size());
}

bool openContactsPage(desktop::App &app, LinuxAccessibility &accessibility)
{
    // A loaded machine stretches the launch well past its usual second.
    if (!app.start() || !app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 60000))
        return false;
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

// A window of the program that was not there before, once it shows.
QString newWindowOf(desktop::App &app, const QStringList &before)
{
    QString found;
    // Nothing new leaves found empty, which the caller checks.
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!before.contains(w) && desktop::isViewable(w))
                    found = w;
            return !found.isEmpty();
        },
        10000);
    return found;
}

} // namespace

class ContactsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allowUploadCallAndStartAgain()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        if (!addressBookServiceInstalled())
            QSKIP("needs the address book service (evolution-data-server)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        const QString filled = addressbookfill::add({{"Ann", "Lund", {}, {"+44 20 7946 0958"}},
                                                     {"Bob", "Berg", {}, {"555-0101"}},
                                                     {"Cy", "Dahl", {}, {"555-0102"}}});
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
        // Staff with the developer switch see the page under More.
        const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
        UserDefaults &d = *settingsFile;
        settings::write(d, settingspagessettings::kShowContacts, true);
        settings::write(d, settingspagessettings::kStaffAccountEmail, QStringLiteral("dee@example.com"));
        d.synchronize();
        QFile::remove(calledFile());

        {
            desktop::App app;
            QVERIFY2(openContactsPage(app, accessibility), qPrintable(app.log()));
            const std::optional<QRect> allow = desktop::controlNamed(accessibility, app.pid(),
                                                                     QStringLiteral("Allow Contacts Access"));
            QVERIFY2(allow, qPrintable(app.log()));
            desktop::click(allow->center());

            // The three cards, sent once with their three numbers.
            QTRY_COMPARE_WITH_TIMEOUT(uploads(app), 1, 30000);
            const QJsonObject body =
                QJsonDocument::fromJson(
                    app.service().state().requestsTo(QStringLiteral("POST"), kBatchUpload).first().body)
                    .object();
            QStringList numbers;
            for (const QJsonValue &c : body.value(QStringLiteral("contacts")).toArray())
                numbers << c.toObject().value(QStringLiteral("phone_number")).toString();
            numbers.sort();
            QCOMPARE(numbers, (QStringList{"+44 20 7946 0958", "555-0101", "555-0102"}));
            for (const QString &name :
                 {QStringLiteral("Ann Lund"), QStringLiteral("Bob Berg"), QStringLiteral("Cy Dahl")})
                QVERIFY2(desktop::controlNamed(accessibility, app.pid(), name), qPrintable(name));

            // No "tel:" handler: the dictation says the call failed, in the
            // toast the user sees.
            std::optional<QRect> ann = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Ann Lund"));
            QVERIFY(ann);
            const QStringList before = desktop::visibleWindowsOf(app.pid());
            desktop::click(ann->center());
            QVERIFY2(app.waitForLog(
                         QStringLiteral("[ContentViewModel] Failed to initiate call to the number ending 58"), 10000),
                     qPrintable(app.log()));
            const QString toast = newWindowOf(app, before);
            QVERIFY2(!toast.isEmpty(), "no toast");
            QString shown;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             shown = desktop::joined(desktop::linesShownIn(toast));
                             return shown.contains(QStringLiteral("Failed to make call"));
                         },
                         2500),
                     qPrintable(shown));
            QVERIFY(!QFile::exists(calledFile()));

            // With a dialer installed, the normalised link reaches it.
            installTelHandler();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    if (QFile::exists(calledFile()))
                        return true;
                    desktop::click(ann->center());
                    return app.waitForLog(QStringLiteral("Successfully initiated call"), 1500);
                },
                15000));
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(calledFile()), 10000);
            QFile called(calledFile());
            QVERIFY(called.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(called.readAll()), QStringLiteral("tel:+442079460958"));
            called.close();
            // The card's own call control, shown while the pointer is over
            // the card, reaches the dialer too.
            QVERIFY(QFile::remove(calledFile()));
            const QPoint callAt(ann->right() - 16 - 18, ann->center().y());
            desktop::run(QStringLiteral("xdotool"),
                         {QStringLiteral("mousemove"), QString::number(callAt.x()), QString::number(callAt.y())});
            QVERIFY(QTest::qWaitFor(
                [&] { return desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Call")).has_value(); },
                5000));
            desktop::click(callAt);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(calledFile()), 10000);
            QFile again(calledFile());
            QVERIFY(again.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(again.readAll()), QStringLiteral("tel:+442079460958"));
            QCOMPARE(uploads(app), 1);
            app.stop();
        }

        // A second start: the dictation reads the same book and sends nothing.
        desktop::App again;
        QVERIFY2(openContactsPage(again, accessibility), qPrintable(again.log()));
        QVERIFY2(again.waitForLog(QStringLiteral("[ContentViewModel] Contacts already synced for current contact set, "
                                                 "skipping"),
                                  30000),
                 qPrintable(again.log()));
        QCOMPARE(uploads(again), 0);
        // The page and the settings' permissions agree: access was given.
        QVERIFY2(
            QTest::qWaitFor(
                [&] {
                    return desktop::controlNamed(accessibility, again.pid(), QStringLiteral("Ann Lund")).has_value();
                },
                15000),
            qPrintable(again.log().right(2000)));
        QVERIFY(!desktop::controlNamed(accessibility, again.pid(), QStringLiteral("Allow Contacts Access")));
        QVERIFY2(desktop::openSettingsFromTheTray(again), qPrintable(again.log().right(2000)));
        std::optional<QRect> pane;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (pane = desktop::controlNamed(accessibility, again.pid(), QStringLiteral("Permissions")))
                    .has_value();
            },
            10000));
        desktop::click(pane->center());
        QList<QRect> card;
        QVERIFY(QTest::qWaitFor(
            [&] {
                card.clear();
                return desktop::textShown(accessibility, again.pid(), QStringLiteral("Contacts Access"), &card)
                    && !card.isEmpty();
            },
            10000));
        // "Granted" under the card's title, and no button to enable it.
        const auto underTheTitle = [&](const QString &status) {
            QList<QRect> where;
            desktop::textShown(accessibility, again.pid(), status, &where);
            for (const QRect &r : where)
                if (r.top() >= card.first().top() && r.top() - card.first().top() <= 70
                    && std::abs(r.left() - card.first().left()) <= 4)
                    return true;
            return false;
        };
        QVERIFY2(QTest::qWaitFor([&] { return underTheTitle(QStringLiteral("●  Granted")); }, 10000),
                 qPrintable(again.log().right(2000)));
        QVERIFY(!underTheTitle(QStringLiteral("●  Not Granted")));
        QVERIFY(!desktop::controlNamed(accessibility, again.pid(), QStringLiteral("Enable Contacts Access")));
        again.stop();
    }
};

VANTORIX_TEST(ContactsOnDesktop)
#include "tst_ContactsOnDesktop.moc"
