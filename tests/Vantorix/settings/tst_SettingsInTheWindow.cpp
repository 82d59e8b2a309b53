// The settings page as the program's desktop window shows it: its Settings
// page is the whole page, with the permissions pane among its panes; Escape
// returns to the window's other page and "Log Out" ends the session; the
// permissions pane follows the address book's consent given elsewhere.

#include "MemorySession.h"
#include "ViewModelHarness.h"
#include "support/TestRunner.h"

#include "account/PermissionsSectionModel.h"
#include "account/PlanStore.h"
#include "contacts/ContactsAccess.h"
#include "api/APIService.h"
#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "desktop/views/DesktopWindow.h"
#include "settings/views/FocusRingOverlay.h"
#include "settings/views/FocusRingPaint.h"
#include "settings/core/SettingsPagesSettings.h"
#include "settings/core/SettingsSectionSlots.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/permissions/views/PermissionsSectionAppView.h"

#include "platform/Platform.h"
#include "platform/linux/LinuxPermissions.h"
#include "platform/memory/MemoryContactsProvider.h"
#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QDBusConnection>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

namespace {

struct WindowRig {
    platform::MemoryServices platform;
    AppServices app{platform.services()};
    MemorySession session{platform};
    harness::Harness h;
    APIService api{APIService::Services{[this]() -> UserDefaults & { return platform.defaults(); }, platform.clock(),
                                        session.credentials, session.manager},
                   APIService::Origins{"http://127.0.0.1:9", "http://127.0.0.1:9"}};
    MemoryUrlOpener opener;
    MemoryPermissions permissions;
    MemoryPrivacySettings privacy;
    std::unique_ptr<wiring::AccountShell> account;
    std::unique_ptr<wiring::AccountWindows> windows;

    WindowRig()
    {
        wiring::AccountShell::Services s;
        s.api = &api;
        s.defaults = &platform.defaults();
        s.clock = &h.clock;
        s.scheduler = &h.clock;
        s.notifications = &h.notifications;
        s.opener = &opener;
        s.permissions = &permissions;
        s.privacySettings = &privacy;
        account = std::make_unique<wiring::AccountShell>(*h.vm, app, s);
        windows = std::make_unique<wiring::AccountWindows>(*account);
        session.credentials.saveAccessToken("tok");
        platform.defaults().setBool("is_connected_to_webapp", true);
        platform.defaults().setBool("has_completed_onboarding", true);
        h.vm->setUserEmail("ann@example.org");
    }

    SettingsPage *page()
    {
        DesktopWindow &window = windows->desktopWindow();
        window.select(AppTab::Settings);
        return qobject_cast<SettingsPage *>(window.currentPage());
    }
};

} // namespace

class SettingsInTheWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void permissionsAndOtherSectionsSitInTheirPanes()
    {
        WindowRig rig;
        rig.app.settingsSections().set(SettingsSlot::Meetings, [] {
            auto *w = new QLabel("meetings section");
            w->setObjectName("meetings-section");
            return w;
        });
        rig.platform.defaults().setString(settingspagessettings::kSettingsPane.name, "permissions");
        SettingsPage *page = rig.page();
        QVERIFY(page);
        QVERIFY(page->paneBody()->findChild<PermissionsSectionAppView *>());
        page->selectPane(SettingsPane::Meetings);
        QVERIFY(page->paneBody()->findChild<QLabel *>("meetings-section"));
        // The page reopens on the pane last shown.
        rig.windows->desktopWindow().select(AppTab::Upgrade);
        QCOMPARE(rig.page()->pane(), SettingsPane::Meetings);
    }

    // The Contacts page gives (and takes back) its consent on a worker that
    // reads the address book; the pane's Contacts card follows each change.
    void permissionsPaneFollowsTheContactsConsent()
    {
        platform::MemoryServices memory;
        MemoryContactsProvider book(ContactsProvider::AuthorizationStatus::Authorized);
        LinuxPermissions permissions(QDBusConnection(QStringLiteral("no-bus")));
        platform::Layers layers;
        layers.contacts = &book;
        layers.permissions = &permissions;
        AppServices app{memory.services(layers)};
        NotificationCenter notifications;
        ManualClock clock;
        PermissionsSectionModel pane(permissions, notifications, clock, {});
        const auto contactsCard = [&pane] {
            for (const PermissionsSectionModel::Card &card : pane.cards())
                if (card.kind == PermissionsSectionModel::CardKind::Contacts)
                    return card.status;
            return QString();
        };
        ContactsAccess &access = app.contacts();
        QTRY_COMPARE(permissions.contactsStatus(), Permissions::Status::NotDetermined);
        pane.refreshStatuses();
        QCOMPARE(contactsCard(), QStringLiteral("Not Granted"));

        QtConcurrent::run([&access] { access.requestAccess({}); }).waitForFinished();
        QTRY_COMPARE(contactsCard(), QStringLiteral("Granted"));
        access.revoke();
        QTRY_COMPARE(contactsCard(), QStringLiteral("Not Granted"));
    }

    // Tab through the Settings page of the desktop window: every control it
    // reaches wears the focus ring, drawn by the control itself (rows,
    // switches) or by the window's overlay (buttons, fields, pickers).
    void tabShowsTheRingOnEveryControl()
    {
        WindowRig rig;
        SettingsPage *page = rig.page();
        QVERIFY(page);
        DesktopWindow &window = rig.windows->desktopWindow();
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QList<QWidget *> reached;
        int drawnByTheOverlay = 0, drawnByThemselves = 0;
        for (int step = 0; step < 80; ++step) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && focused->window() == &window);
            if (reached.contains(focused))
                break; // once round the window
            reached << focused;
            const QString name = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                + focused->accessibleName();
            QVERIFY2(focusring::shows(focused), qPrintable(name));
            if (focused->property("paintsFocusRing").toBool()) {
                ++drawnByThemselves;
                continue;
            }
            QVERIFY2(window.focusRing()->target() == focused, qPrintable(name));
            ++drawnByTheOverlay;
            // The ring is on the screen along the control's edges.
            const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect box(focused->mapTo(&window, QPoint(0, 0)), focused->size());
            const QColor ring = focusring::colour(focused);
            int seen = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x : {box.left(), box.left() + 1, box.right() - 1, box.right()})
                    if (shot.rect().contains(x, y) && shot.pixelColor(x, y) == ring)
                        ++seen;
            QVERIFY2(seen >= box.height(), qPrintable(name + QStringLiteral(": %1 ring pixels").arg(seen)));
        }
        QVERIFY2(
            drawnByTheOverlay > 0 && drawnByThemselves > 0,
            qPrintable(
                QStringLiteral("%1 by the overlay, %2 by themselves").arg(drawnByTheOverlay).arg(drawnByThemselves)));
    }

    void escapeReturnsToTheOtherPage()
    {
        WindowRig rig;
        SettingsPage *page = rig.page();
        QVERIFY(page);
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(rig.windows->desktopWindow().model().selectedTab() != AppTab::Settings);
    }

    void logOutShowsTheSignInPage()
    {
        WindowRig rig;
        rig.platform.defaults().setString(settingspagessettings::kSettingsPane.name, "account");
        QStringList ended;
        rig.h.roles.sessionEnd = [&ended](const QString &reason, bool) { ended << reason; };
        SettingsPage *page = rig.page();
        QVERIFY(page);
        page->paneBody()->findChild<QPushButton *>("settings-log-out")->click();
        QCOMPARE(ended, QStringList{"Signed out"});
        QVERIFY(rig.h.vm->userEmail().isEmpty());
        QTRY_COMPARE(rig.windows->desktopWindow().layer(), DesktopWindow::Layer::SignIn);
    }
};

VANTORIX_TEST(SettingsInTheWindowTest)
#include "tst_SettingsInTheWindow.moc"
