// The real program's menus, lists and sheets on a private desktop, each
// opened the way a user opens it: the tray menu's Transcription and
// Languages menus, the "What can I say here?" panel and the Chat Hub from
// the tray menu, New meeting from the Meetings page, the Reader page's
// Import PDF file dialog and the list of a Settings choice (Language &
// translation: Local transcription). Each is
// screenshotted as xwd -root reads the screen without a compositing
// manager, then with xcompmgr: neither may show a solid black block (what
// the X server shows where a window drew nothing), and what shows without
// the manager must show with it (a window invisible or see-through there).

#include "DesktopSession.h"
#include "ScreenComparison.h"

#include "desktop/DesktopSettings.h"
#include "settings/core/SettingsPagesSettings.h"

#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

namespace {

constexpr int kMenuStepMs = 20000;

bool haveTools()
{
    return desktop::haveDesktop() && !QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty();
}

// A window of the program that was not there before; empty when none came.
QString newWindowAfter(desktop::App &app, const QStringList &before)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            for (const QString &w : desktop::visibleWindowsOf(app.pid()))
                if (!before.contains(w) && desktop::isViewable(w))
                    found = w;
            return !found.isEmpty();
        },
        kMenuStepMs);
    return found;
}

// The tray menu's item; the menu's text is read by text recognition, which
// may miss a line once: asked twice.
bool pressTrayItemOnceMore(desktop::App &app, const QString &item, QString &shown)
{
    return desktop::pressTrayItem(app, item, shown) || desktop::pressTrayItem(app, item, shown);
}

// The Chat Hub's item shows in the tray menu with the chat switched on, the
// Reader page under the sidebar's More with its switch on.
void chatAndReaderOn(bool on)
{
    const std::unique_ptr<UserDefaults> settingsFile = desktop::programSettings();
    if (on) {
        settings::write(*settingsFile, settingspagessettings::kShowChat, true);
        settings::write(*settingsFile, desktopsettings::kShowReader, true);
    } else {
        settings::remove(*settingsFile, settingspagessettings::kShowChat);
        settings::remove(*settingsFile, desktopsettings::kShowReader);
    }
    settingsFile->synchronize();
}

void key(const QString &name)
{
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

} // namespace

#define VERIFY_SHOWN_AS_DRAWN(shots, surface)                                                                          \
    do {                                                                                                               \
        const QString stray = (shots).check(surface);                                                                  \
        QVERIFY2(stray.isEmpty(), qPrintable(stray));                                                                  \
    } while (false)

class MenusAndSheetsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachShowsWhatItDraws()
    {
        if (!haveTools())
            QSKIP("needs scripts/with-desktop, xcompmgr, xsetroot and xwd");
        desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2e8b57")});
        chatAndReaderOn(true);
        const auto restore = qScopeGuard([] { chatAndReaderOn(false); });
        screencompare::CompositedShots shots;
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-web"), app.service().webBaseUrl().toString()}));
        const auto stop = qScopeGuard([&] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kMenuStepMs),
                 qPrintable(app.log()));
        QVERIFY(!desktop::waitForTrayIcon(kMenuStepMs).isEmpty());

        // The tray menu's sub-menus: a click on the item opens its menu.
        for (const QString &item : {QStringLiteral("Transcription"), QStringLiteral("Languages")}) {
            QString shown;
            const QStringList before = desktop::visibleWindowsOf(app.pid());
            QVERIFY2(pressTrayItemOnceMore(app, item, shown), qPrintable(shown));
            const QString menus = newWindowAfter(app, before);
            QVERIFY2(!menus.isEmpty(), qPrintable(item + QStringLiteral(": no menu showed")));
            VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the %1 menu").arg(item));
            key(QStringLiteral("Escape"));
            key(QStringLiteral("Escape"));
            QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(menus), kMenuStepMs);
        }

        // "What can I say here?" from the tray menu.
        {
            QString shown;
            const QStringList before = desktop::visibleWindowsOf(app.pid());
            // (Text recognition reads its "I" as a bar.)
            QVERIFY2(pressTrayItemOnceMore(app, QStringLiteral("say here?"), shown), qPrintable(shown));
            const QString panel = newWindowAfter(app, before);
            QVERIFY2(!panel.isEmpty(), "the tray's \"What can I say here?\" showed no panel");
            VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the What can I say here panel"));
            // Esc closes it, as a user closes it (it holds Esc while it shows).
            key(QStringLiteral("Escape"));
            QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(panel), kMenuStepMs);
        }

        // The Chat Hub from the tray menu.
        {
            QString shown;
            QVERIFY2(pressTrayItemOnceMore(app, QStringLiteral("Chat Hub"), shown), qPrintable(shown));
            QStringList hub;
            QTRY_VERIFY_WITH_TIMEOUT(
                !(hub = desktop::visibleWindowsNamed(QStringLiteral("Vantorix Chat Hub"))).isEmpty(), kMenuStepMs);
            VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Chat Hub"));
            desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), hub.first()});
        }

        // New meeting, from the Meetings page of the desktop window.
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        auto click = [&](const QString &name) {
            const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
            if (control)
                desktop::click(control->center());
            return control.has_value();
        };
        QVERIFY2(click(QStringLiteral("Meetings")), "no Meetings in the sidebar");
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Meetings"), kMenuStepMs));
        QVERIFY2(click(QStringLiteral("New meeting")), "no New meeting button");
        QStringList sheet;
        QTRY_VERIFY_WITH_TIMEOUT(!(sheet = desktop::visibleWindowsNamed(QStringLiteral("^New meeting$"))).isEmpty(),
                                 kMenuStepMs);
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("New meeting"));
        key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(sheet.first()), kMenuStepMs);

        // The Reader page's Import PDF file dialog.
        QVERIFY2(click(QStringLiteral("More")), "no More in the sidebar");
        QVERIFY2(click(QStringLiteral("Reader")), "no Reader under More");
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Reader"), kMenuStepMs));
        QVERIFY2(click(QStringLiteral("Import PDF")), "no Import PDF button");
        QStringList files;
        QTRY_VERIFY_WITH_TIMEOUT(!(files = desktop::visibleWindowsNamed(QStringLiteral("^Import PDF$"))).isEmpty(),
                                 kMenuStepMs);
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Import PDF file dialog"));
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("windowactivate"), QStringLiteral("--sync"), files.first()});
        key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::isViewable(files.first()), kMenuStepMs);

        // A choice's list: Settings, Language & translation, Local transcription.
        key(QStringLiteral("ctrl+comma"));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Settings"), kMenuStepMs));
        QVERIFY2(click(QStringLiteral("Language & translation")), "no Language & translation pane");
        // The list is named by what it shows (controlNamed waits for it).
        const std::optional<QRect> choice = desktop::controlNamed(accessibility, app.pid(),
                                                                  QStringLiteral("Server (cloud)"));
        QVERIFY2(choice, "no Local transcription choice (\"Server (cloud)\") in Language & translation");
        const QStringList before = desktop::visibleWindowsOf(app.pid());
        desktop::click(choice->center());
        const QString list = newWindowAfter(app, before);
        QVERIFY2(!list.isEmpty(), "the Local transcription choice showed no list");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Local transcription list"));
        key(QStringLiteral("Escape"));
    }
};

VANTORIX_TEST(MenusAndSheetsOnDesktop)
#include "tst_MenusAndSheetsOnDesktop.moc"
