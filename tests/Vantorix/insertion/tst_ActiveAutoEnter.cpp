#include "support/TestRunner.h"

#include "DesktopRig.h"

#include "insertion/ActiveAutoEnterRowModel.h"
#include "insertion/ActiveAutoEnterTarget.h"
#include "insertion/views/ActiveAutoEnterPanelController.h"
#include "insertion/views/ActiveAutoEnterView.h"

#include "home/core/SiteFavicon.h"
#include "home/core/views/SiteBadgedIcon.h"
#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryFaviconDatabases.h"

#include <QBuffer>
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include "insertion/views/WordLimitRow.h"

#include "insertion/AppSettings.h"

#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

namespace {
constexpr qint64 kBrowser = 200;

struct ActiveAutoEnterRig {
    DesktopRig desk;
    UserDefaults defaults;
    AppSettings settings{defaults};
    ActiveAutoEnterTarget target{{desk.desktop.applications(), desk.accessibility, DesktopRig::kOwnPid}};
    ActiveAutoEnterRowModel row{target, settings};

    // A browser in front with a page of the site open.
    void browserInFront(const QString &url)
    {
        desk.launch(kBrowser, QStringLiteral("Firefox"), QStringLiteral("firefox"));
        SimulatedDesktop::Field page;
        page.pid = kBrowser;
        page.inWebContent = true;
        page.pageURL = url;
        desk.desktop.focusField(desk.desktop.addField(page));
    }
    void ownWindowInFront()
    {
        desk.launch(DesktopRig::kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix"));
        desk.desktop.applications().setFrontmost(DesktopRig::kOwnPid);
    }
};
} // namespace

class ActiveAutoEnterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The application in front before this program's own window, and its
    // site in a browser; it goes when it quits.
    void targetFollowsRefreshOnly()
    {
        ActiveAutoEnterRig rig;
        rig.browserInFront(QStringLiteral("https://www.Example.com/page"));
        rig.target.refresh();
        QCOMPARE(rig.target.app()->pid, kBrowser);
        QCOMPARE(rig.target.site(), std::optional<QString>(QStringLiteral("example.com")));

        rig.ownWindowInFront();
        rig.target.refresh();
        QCOMPARE(rig.target.app()->pid, kBrowser);
        QCOMPARE(rig.target.site(), std::optional<QString>(QStringLiteral("example.com")));

        rig.desk.desktop.applications().quit(kBrowser);
        rig.target.refresh();
        QVERIFY(!rig.target.app());
        QVERIFY(!rig.target.site());
        QVERIFY(!rig.row.isVisible());

        // An application that is not a browser has no site, whatever its field says.
        rig.desk.focusedField();
        rig.target.refresh();
        QCOMPARE(rig.target.app()->name, QStringLiteral("Notes"));
        QVERIFY(!rig.target.site());
    }

    // A browser is what the desktop lists as an https handler, asked once
    // per application: a browser it does not list has no site read.
    void browserVerdictFollowsTheDesktopsHandlers()
    {
        ActiveAutoEnterRig rig;
        rig.desk.httpsHandlers = {QStringLiteral("google-chrome")};
        rig.browserInFront(QStringLiteral("https://example.com/"));
        rig.target.refresh();
        QCOMPARE(rig.target.app()->pid, kBrowser);
        QVERIFY(!rig.target.site());
        QCOMPARE(rig.desk.browsers.handlerQueries(), 1);

        rig.desk.launch(201, QStringLiteral("Chrome"), QStringLiteral("google-chrome"));
        SimulatedDesktop::Field page;
        page.pid = 201;
        page.inWebContent = true;
        page.pageURL = QStringLiteral("https://docs.example.org/a");
        rig.desk.desktop.focusField(rig.desk.desktop.addField(page));
        rig.target.refresh();
        QTRY_COMPARE(rig.target.site(), std::optional<QString>(QStringLiteral("docs.example.org")));
        rig.target.refresh();
        QCOMPARE(rig.desk.browsers.handlerQueries(), 2);
    }

    // Off, this domain, entire browser: the lists and the switch, and the
    // word-limit key of the destination.
    void scopes()
    {
        ActiveAutoEnterRig rig;
        rig.browserInFront(QStringLiteral("https://docs.example.com/"));
        rig.target.refresh();
        QCOMPARE(rig.row.scope(), int(ActiveAutoEnterRowModel::Off));
        QCOMPARE(rig.row.limitKey(), std::optional<QString>(QStringLiteral("site:docs.example.com")));

        rig.row.setScope(ActiveAutoEnterRowModel::ThisDomain);
        QVERIFY(rig.settings.autoSubmitEnabled());
        QCOMPARE(rig.settings.autoSubmitSites(), QStringList{QStringLiteral("docs.example.com")});
        QCOMPARE(rig.row.scope(), int(ActiveAutoEnterRowModel::ThisDomain));

        rig.row.setScope(ActiveAutoEnterRowModel::EntireApplication);
        QCOMPARE(rig.settings.autoSubmitSites(), QStringList());
        QCOMPARE(rig.settings.autoSubmitAppNames(), QStringList{QStringLiteral("Firefox")});
        QCOMPARE(rig.row.limitKey(), std::optional<QString>(QStringLiteral("app:firefox")));

        // The switch off shows Off everywhere; Off never turns it off.
        rig.settings.setAutoSubmitEnabled(false);
        QCOMPARE(rig.row.scope(), int(ActiveAutoEnterRowModel::Off));
        rig.row.setScope(ActiveAutoEnterRowModel::ThisDomain);
        QVERIFY(rig.settings.autoSubmitEnabled());
        QCOMPARE(rig.row.scope(), int(ActiveAutoEnterRowModel::ThisDomain));
        rig.row.setScope(ActiveAutoEnterRowModel::Off);
        QVERIFY(rig.settings.autoSubmitEnabled());
        QVERIFY(rig.settings.autoSubmitSites().isEmpty() && rig.settings.autoSubmitAppNames().isEmpty());

        // A browser page whose address cannot be read: the application alone.
        ActiveAutoEnterRig bare;
        bare.browserInFront(QString());
        bare.target.refresh();
        QVERIFY(!bare.row.hasSite());
        QCOMPARE(bare.row.limitKey(), std::optional<QString>(QStringLiteral("app:firefox")));
    }

    // The row: a switch without a site, three choices with one; the word
    // limit is disabled while Auto Enter is off there.
    void view()
    {
        ActiveAutoEnterRig rig;
        rig.desk.focusedField();
        rig.target.refresh();
        ActiveAutoEnterView view(rig.row, rig.settings);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.choices().size(), 1);
        QVERIFY(view.limitRow());
        QVERIFY(!view.limitRow()->isEnabled());
        view.choices().first()->click();
        QCOMPARE(rig.settings.autoSubmitAppNames(), QStringList{QStringLiteral("Notes")});
        QVERIFY(view.limitRow()->isEnabled());

        rig.browserInFront(QStringLiteral("https://example.com"));
        rig.target.refresh();
        QCOMPARE(view.choices().size(), 3);
        QCOMPARE(view.choices().at(1)->text(), QStringLiteral("This domain"));
        view.choices().at(1)->click();
        QCOMPARE(rig.settings.autoSubmitSites(), QStringList{QStringLiteral("example.com")});
        QVERIFY(view.choices().at(1)->isChecked());
        QVERIFY(!view.grab().isNull());

        // A long host is shown whole, on the lines it needs, inside the panel.
        rig.browserInFront(QStringLiteral("https://docs.an-unusually-long-subdomain.example-organisation.co.uk/x"));
        rig.target.refresh();
        QTRY_COMPARE(view.titleLabel()->text().remove(QChar(0x200B)), rig.row.title());
        QLabel *title = view.titleLabel();
        QTRY_VERIFY(title->isVisible());
        view.adjustSize();
        QVERIFY(rig.row.title().size() > 40);
        QTRY_VERIFY(title->geometry().right() <= view.contentsRect().right());
        QVERIFY2(title->height() >= title->heightForWidth(title->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(title->height()).arg(title->heightForWidth(title->width()))));
    }

    // In a browser with a site, the browser's icon carries the site's icon
    // as a badge: asked for as soon as the row shows, drawn when it arrives.
    void theSiteIsBadgedOnTheBrowsersIcon()
    {
        // A theme of one icon, the browser's.
        QTemporaryDir themes;
        const QString folder = themes.filePath(QStringLiteral("fixture/24x24/apps"));
        QVERIFY(QDir().mkpath(folder));
        QImage browserIcon(24, 24, QImage::Format_ARGB32);
        browserIcon.fill(QColor(230, 120, 20));
        QVERIFY(browserIcon.save(folder + QStringLiteral("/firefox.png")));
        QFile index(themes.filePath(QStringLiteral("fixture/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=fixture\nDirectories=24x24/apps\n\n[24x24/apps]\nSize=24\nType=Fixed\n");
        index.close();
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("fixture"));

        ManualClock clock;
        MemoryFaviconDatabases browsers;
        QImage siteIcon(32, 32, QImage::Format_ARGB32);
        siteIcon.fill(QColor(20, 90, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        siteIcon.save(&buffer, "PNG");
        browsers.icons.insert(QStringLiteral("example.com"), png);
        SiteFavicon favicons(
            clock,
            [](QUrl) -> QCoro::Task<SiteFavicon::Answer> {
                co_return {404, {}, {}};
            },
            &browsers);

        ActiveAutoEnterRig rig;
        rig.browserInFront(QStringLiteral("https://example.com/page"));
        rig.target.refresh();
        QTRY_VERIFY(rig.row.hasSite());
        ActiveAutoEnterView view(rig.row, rig.settings, &favicons);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.icon());
        QCOMPARE(view.icon()->site(), std::optional<QString>(QStringLiteral("example.com")));
        QTRY_VERIFY(view.icon()->showsBadge());
        QCOMPARE(browsers.asked(), QStringList{QStringLiteral("example.com")});
        // Without a site the browser's icon stands alone.
        rig.desk.focusedField();
        rig.target.refresh();
        QTRY_VERIFY(!rig.row.hasSite());
        QTRY_VERIFY(!view.icon() || !view.icon()->showsBadge());
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    }

    // The panel hangs 6 points under the popover's content, centred and 340
    // wide, follows it, stays single on a second show, and Escape or a click
    // in another window of the program dismisses; without an application
    // no panel, but Escape still works.
    void panel()
    {
        ActiveAutoEnterRig rig;
        rig.desk.focusedField();
        rig.target.refresh();
        ActiveAutoEnterPanelController controller(rig.row, rig.settings);
        QWidget popover;
        popover.setGeometry(400, 100, 340, 330);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        int dismissed = 0;
        controller.show(&popover, &popover, [&] { ++dismissed; });
        controller.show(&popover, &popover, [&] { ++dismissed; });
        QVERIFY(controller.panel());
        QCOMPARE(QApplication::topLevelWidgets().count(controller.panel()), 1);
        const QRect g = controller.panel()->geometry();
        QCOMPARE(g.width(), 340);
        QCOMPARE(g.center().x(), popover.geometry().center().x());
        QCOMPARE(g.top(), popover.geometry().bottom() + 1 + 6);

        popover.move(500, 150);
        QCoreApplication::processEvents();
        QCOMPARE(controller.panel()->geometry().top(), popover.geometry().bottom() + 1 + 6);

        QTest::keyClick(&popover, Qt::Key_Escape);
        QCOMPARE(dismissed, 1);
        QTest::mouseClick(controller.panel(), Qt::LeftButton);
        QCOMPARE(dismissed, 1);
        QWidget other;
        other.show();
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(dismissed, 2);
        QTest::keyClick(&other, Qt::Key_Escape);
        QCOMPARE(dismissed, 2);
        // A pop-up window of the program (a menu, the tray's menu) is above
        // the popover: a click in it dismisses nothing.
        QMenu menu;
        menu.addAction(QStringLiteral("Item"));
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::mouseClick(&menu, Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(dismissed, 2);
        menu.close();

        controller.close();
        QVERIFY(!controller.panel());
        QTest::keyClick(&popover, Qt::Key_Escape);
        QCOMPARE(dismissed, 2);

        rig.desk.desktop.applications().quit(DesktopRig::kNotes);
        rig.target.refresh();
        controller.show(&popover, &popover, [&] { ++dismissed; });
        QVERIFY(!controller.panel());
        QTest::keyClick(&popover, Qt::Key_Escape);
        QCOMPARE(dismissed, 3);
    }
};

VANTORIX_TEST(ActiveAutoEnterTest)
#include "tst_ActiveAutoEnter.moc"
