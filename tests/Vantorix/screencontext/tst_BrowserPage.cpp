// The browser page helpers over trees in memory: the browser verdict and its
// cache, the nearest and the outermost web area, the window's document as
// fallback, the bounds of the downward search, and the focused document's
// full address; nothing is read of an application that is no browser.

#include "screencontext/browserpage/BrowserPageFunctions.h"
#include "screencontext/browserpage/BrowserVerdicts.h"
#include "screencontext/browserpage/DesktopEntryHandlers.h"

#include "platform/desktop/memory/MemoryAccessibleTree.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using Node = MemoryAccessibleTree::NodePtr;

namespace {
constexpr qint64 kBrowser = 300;

Node webArea(const Node &parent, const QString &url)
{
    QMap<QString, QString> a{{QStringLiteral("AXRole"), QStringLiteral("AXWebArea")}};
    if (!url.isEmpty())
        a.insert(QStringLiteral("AXURL"), url);
    return MemoryAccessibleTree::addChild(parent, a);
}
Node plain(const Node &parent)
{
    return MemoryAccessibleTree::addChild(parent, {{QStringLiteral("AXRole"), QStringLiteral("AXGroup")}});
}
RunningApplication app(const QString &desktopId)
{
    return RunningApplication{kBrowser, desktopId, desktopId, {}, 0};
}
} // namespace

class BrowserPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdictsAreAskedOnce()
    {
        int asked = 0;
        BrowserVerdicts verdicts([&asked]() -> std::optional<QStringList> {
            ++asked;
            return QStringList{QStringLiteral("firefox"), QStringLiteral("chromium")};
        });
        QVERIFY(!verdicts.isWebBrowser(app(QString()))); // no desktop id: not kept
        QCOMPARE(asked, 0);
        QVERIFY(verdicts.isWebBrowser(app(QStringLiteral("firefox"))));
        QVERIFY(!verdicts.isWebBrowser(app(QStringLiteral("gedit"))));
        QVERIFY(verdicts.isWebBrowser(app(QStringLiteral("firefox"))));
        QVERIFY(!verdicts.isWebBrowser(app(QStringLiteral("gedit"))));
        QCOMPARE(asked, 2);
        BrowserVerdicts unreadable([]() -> std::optional<QStringList> { return std::nullopt; });
        QVERIFY(!unreadable.isWebBrowser(app(QStringLiteral("firefox"))));
    }

    // The desktop's list comes from GIO: a browser the user chose as the
    // default counts even where the desktop-file database ("mimeinfo.cache")
    // was never built; an application for other types does not.
    void theChosenDefaultBrowserIsAHandler()
    {
        const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(applications));
        QVERIFY(!QFile::exists(applications + QStringLiteral("/mimeinfo.cache")));
        const auto entry = [&](const QString &id, const QString &types) {
            QFile file(applications + QLatin1Char('/') + id + QStringLiteral(".desktop"));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/true %U\nMimeType=%2\n")
                           .arg(id, types)
                           .toUtf8());
            return true;
        };
        QVERIFY(entry(QStringLiteral("pagebrowser"), QStringLiteral("text/html;x-scheme-handler/https;")));
        QVERIFY(entry(QStringLiteral("notebook"), QStringLiteral("text/plain;")));
        QFile chosen(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        QVERIFY(chosen.open(QIODevice::WriteOnly));
        chosen.write("[Default Applications]\nx-scheme-handler/https=pagebrowser.desktop\n");
        chosen.close();

        const std::optional<QStringList> handlers = BrowserVerdicts::browserHandlers();
        QVERIFY(handlers);
        QCOMPARE(handlers->value(0), QStringLiteral("pagebrowser"));
        QCOMPARE(handlers->count(QStringLiteral("pagebrowser")), 1);
        QVERIFY(!handlers->contains(QStringLiteral("notebook")));
        BrowserVerdicts verdicts(&BrowserVerdicts::browserHandlers);
        QVERIFY(verdicts.isWebBrowser(app(QStringLiteral("pagebrowser"))));
        QVERIFY(!verdicts.isWebBrowser(app(QStringLiteral("notebook"))));
    }

    // A desktop whose tools never built the desktop-file database and where
    // no browser was chosen as the default: the installed browsers are the
    // entries that open https addresses or web pages, the user's own entries
    // hiding the system's of the same id.
    void installedBrowsersWithoutADefault()
    {
        QTemporaryDir fixture;
        QVERIFY(fixture.isValid());
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", home);
            qputenv("XDG_DATA_DIRS", dirs);
            qputenv("XDG_CONFIG_HOME", config);
        });
        const auto entry = [&](const QString &path, const QString &lines) {
            const QString file = fixture.filePath(path);
            QDir().mkpath(QFileInfo(file).path());
            QFile out(file);
            if (!out.open(QIODevice::WriteOnly))
                return false;
            out.write(("[Desktop Entry]\nType=Application\nName=" + QFileInfo(file).baseName() + "\nExec=/bin/true %U\n"
                       + lines + "\n")
                          .toUtf8());
            return true;
        };
        QVERIFY(entry("system/applications/linkbrowser.desktop",
                      "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;"));
        QVERIFY(entry("system/applications/pagereader.desktop", "MimeType=text/html;"));
        QVERIFY(entry("system/applications/vendor/webber.desktop", "MimeType=x-scheme-handler/https;"));
        QVERIFY(entry("system/applications/notebook.desktop", "MimeType=text/plain;"));
        QVERIFY(entry("system/applications/opener.desktop",
                      "[Desktop Action open]\nMimeType=text/html;")); // in another group
        QVERIFY(entry("system/applications/removed.desktop", "MimeType=text/html;"));
        QVERIFY(entry("user/applications/removed.desktop", "Hidden=true"));
        QVERIFY(entry("other/applications/pagereader.desktop", "MimeType=text/plain;")); // hidden by the first folder
        qputenv("XDG_DATA_HOME", QFile::encodeName(fixture.filePath("user")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(fixture.filePath("system") + ":" + fixture.filePath("other")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(fixture.filePath("config"))); // no mimeapps.list

        QCOMPARE(desktopentries::applicationFolders(),
                 QStringList({fixture.filePath("user/applications"), fixture.filePath("system/applications"),
                              fixture.filePath("other/applications")}));
        const std::optional<QStringList> handlers = BrowserVerdicts::browserHandlers();
        QVERIFY(handlers);
        // (GIO may still name a default of an earlier class's desktop.)
        for (const char *browser : {"linkbrowser", "pagereader", "vendor-webber"})
            QVERIFY2(handlers->contains(QLatin1String(browser)), browser);
        for (const char *other : {"notebook", "opener", "removed"})
            QVERIFY2(!handlers->contains(QLatin1String(other)), other);
        QCOMPARE(desktopentries::handlersIn(desktopentries::applicationFolders(), {QStringLiteral("text/html")}),
                 QStringList({"linkbrowser", "pagereader"}));
        BrowserVerdicts verdicts(&BrowserVerdicts::browserHandlers);
        QVERIFY(verdicts.isWebBrowser(app(QStringLiteral("linkbrowser"))));
        QVERIFY(!verdicts.isWebBrowser(app(QStringLiteral("notebook"))));
    }

    void nearestWebAreaOrTheWindowsDocument_data()
    {
        QTest::addColumn<QString>("outer");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("document");
        QTest::addColumn<std::optional<QString>>("host");
        QTest::addColumn<std::optional<QString>>("outermost");
        QTest::newRow("frame inside a page")
            << "https://www.Example.com/a"
            << "https://frame.example.org/b"
            << "" << std::optional<QString>("frame.example.org") << std::optional<QString>("https://www.Example.com/a");
        QTest::newRow("blank inner page")
            << "https://news.example.com/"
            << "about:blank"
            << "" << std::optional<QString>("news.example.com") << std::optional<QString>("https://news.example.com/");
        QTest::newRow("no page address: the window's document")
            << ""
            << "file:///tmp/x.html"
            << "https://docs.example.net/p?q=1" << std::optional<QString>("docs.example.net")
            << std::optional<QString>();
        QTest::newRow("nothing usable") << ""
                                        << ""
                                        << "chrome://settings" << std::optional<QString>() << std::optional<QString>();
    }
    void nearestWebAreaOrTheWindowsDocument()
    {
        QFETCH(QString, outer);
        QFETCH(QString, inner);
        QFETCH(QString, document);
        QFETCH(std::optional<QString>, host);
        QFETCH(std::optional<QString>, outermost);
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kBrowser, {{QStringLiteral("AXDocument"), document}});
        Node field = plain(webArea(plain(webArea(plain(window), outer)), inner));
        BrowserVerdicts verdicts([] { return std::optional<QStringList>(QStringList{QStringLiteral("firefox")}); });
        QCOMPARE(browserpage::browserPageURL(verdicts, tree, field, app(QStringLiteral("firefox"))), host);
        QCOMPARE(browserpage::webAreaURLAbove(tree, field), outermost);
        // No element: the application's focused window.
        tree.setFocus(kBrowser, {}, window);
        QCOMPARE(browserpage::pageHost(tree, {}, kBrowser), normalizedHostOf(document));
    }

    void noReadForAnotherApplication()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kBrowser, {});
        Node field = plain(webArea(window, QStringLiteral("https://example.com")));
        tree.reads = 0;
        BrowserVerdicts verdicts([] { return std::optional<QStringList>(QStringList{QStringLiteral("firefox")}); });
        QCOMPARE(browserpage::browserPageURL(verdicts, tree, field, app(QStringLiteral("gedit"))), std::nullopt);
        QCOMPARE(tree.reads, 0);
    }

    // A window with 40 groups of 40 groups each; the page replaces one group of
    // the second level (or comes 41st in its group). Breadth first, the page
    // at group p, place i is visit 1 + 40 + 40·p + i + 1.
    void downwardSearchBounds_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("place");
        QTest::addColumn<bool>("found");
        QTest::newRow("40th child") << 0 << 39 << true;
        QTest::newRow("41st child") << 0 << 40 << false;
        QTest::newRow("visit 441") << 9 << 39 << true;
        QTest::newRow("visit 521") << 11 << 39 << false;
    }
    void downwardSearchBounds()
    {
        QFETCH(int, group);
        QFETCH(int, place);
        QFETCH(bool, found);
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kBrowser, {});
        for (int g = 0; g < 40; ++g) {
            Node level1 = plain(window);
            for (int i = 0; i < 40; ++i) {
                if (g == group && i == place)
                    webArea(level1, QStringLiteral("https://deep.example.com/x"));
                else
                    plain(level1);
            }
            if (g == group && place == 40)
                webArea(level1, QStringLiteral("https://deep.example.com/x"));
        }
        const auto url = browserpage::webAreaURLBelow(tree, window, browserpage::kDownwardVisits);
        QCOMPARE(url, found ? std::optional<QString>(QStringLiteral("https://deep.example.com/x")) : std::nullopt);
    }

    void focusedDocumentURL()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kBrowser,
                                     {{QStringLiteral("AXDocument"), QStringLiteral("https://a.example.com/p?q=1#f")}});
        Node field = plain(webArea(window, QStringLiteral("https://b.example.com/")));
        tree.setFocus(kBrowser, field, window);
        QCOMPARE(browserpage::focusedDocumentURL(tree, kBrowser), QStringLiteral("https://a.example.com/p?q=1#f"));
        window->attributes.remove(QStringLiteral("AXDocument"));
        QCOMPARE(browserpage::focusedDocumentURL(tree, kBrowser), QStringLiteral("https://b.example.com/"));
        tree.setFocus(kBrowser, {}, window);
        QCOMPARE(browserpage::focusedDocumentURL(tree, kBrowser), QStringLiteral("https://b.example.com/"));
    }

private:
    static std::optional<QString> normalizedHostOf(const QString &document);
};

#include "screencontext/core/NormalizedHost.h"

std::optional<QString> BrowserPageTest::normalizedHostOf(const QString &document)
{
    if (!document.startsWith(QLatin1String("http")))
        return std::nullopt;
    return normalizedHost(document);
}

VANTORIX_TEST(BrowserPageTest)
#include "tst_BrowserPage.moc"
