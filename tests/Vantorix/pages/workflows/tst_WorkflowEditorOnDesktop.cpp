// The workflows page with the real editor program on a private desktop,
// against the stand-in's web pages: the editor's window is embedded and the
// workspace's sidebar hidden; a link to another site opens inside the editor,
// a window opened for another site opens once outside, file: links go
// nowhere; the same account and
// origin keep the same editor, another account has another web store (no
// cookie crosses), signing out empties the account's store (its folders go);
// an editor that ends says so and "Try again" starts it again. A mail link
// clicked in the editor (through its own input path: the engine hands such
// links out only on a user's click) reaches the desktop's mail application through
// the program's own opener (the desktop's default for mailto: links), and a
// link of another scheme that scheme's handler; a clicked file: link goes nowhere.

#include "pages/WorkflowBrowserStore.h"
#include "pages/views/WorkflowsPage.h"
#include "platform/linux/XdgUrlOpener.h"

#include "devservice/DevService.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

const QString kStopped = QStringLiteral("The workflow editor stopped responding. Reload to continue.");

struct EditorRig {
    devservice::DevService service;
    UserDefaults defaults;
    QTemporaryDir folders;
    QList<QUrl> opened;
    std::optional<QString> email = QStringLiteral(" Dee@Example.com ");
    std::unique_ptr<WorkflowBrowserStore> store;
    std::unique_ptr<WorkflowsPage> page;
    int scripts = 0;

    bool start(std::function<void(const QUrl &)> openOutside = {})
    {
        if (!service.start())
            return false;
        const QUrl origin = service.webBaseUrl();
        WorkflowBrowserStore::Sources s;
        s.editorPath = QStringLiteral(VANTORIX_WORKFLOW_EDITOR_PATH);
        s.dataRoot = folders.filePath(QStringLiteral("data"));
        s.cacheRoot = folders.filePath(QStringLiteral("cache"));
        s.origin = [origin] { return origin; };
        s.origins = [origin] { return QList<QUrl>{origin}; };
        s.openOutside = openOutside ? std::move(openOutside) : [this](const QUrl &url) { opened << url; };
        s.environment = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                         QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")};
        store = std::make_unique<WorkflowBrowserStore>(defaults, s);
        page = std::make_unique<WorkflowsPage>(*store, [this] { return email; });
        page->resize(900, 640);
        page->show();
        return true;
    }

    bool workflowsShown()
    {
        return QTest::qWaitFor(
            [this] {
                return store->windowId() != 0 && !store->isLoading()
                    && store->currentUrl().path() == QLatin1String("/vantorix/dashboard/workflows");
            },
            30000);
    }

    QVariant run(const QString &script)
    {
        const QString id = QString::number(++scripts);
        QSignalSpy results(store.get(), &WorkflowBrowserStore::scriptResult);
        store->runScript(id, script);
        for (int i = 0; i < 100; ++i) {
            for (const QList<QVariant> &result : results)
                if (result.value(0).toString() == id)
                    return result.value(1);
            results.wait(100);
        }
        return QStringLiteral("(no answer)");
    }
};

} // namespace

class WorkflowEditorOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorKeepsToItsOriginAndAccount()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a private desktop (scripts/with-desktop)");
        EditorRig rig;
        QVERIFY(rig.start());
        QVERIFY(rig.workflowsShown());
        QVERIFY(rig.page->editorContainer());
        QVERIFY(!rig.store->errorMessage());
        QCOMPARE(
            rig.run(QStringLiteral("getComputedStyle(document.querySelector('.vantorix-workspace > aside')).display"))
                .toString(),
            QStringLiteral("none"));
        const QString cookie = rig.run(QStringLiteral("document.cookie")).toString();
        QVERIFY2(cookie.startsWith(QStringLiteral("workspace=")), qPrintable(cookie));

        // Links clicked by script: the engine hands a mail link out only on
        // a user's gesture, so here the window openings count (a mail link
        // clicked on screen is the next check); file: goes nowhere.
        const QUrl workflows = rig.store->currentUrl();
        for (const QString &link : {QStringLiteral("file"), QStringLiteral("custom"), QStringLiteral("open-foreign")})
            rig.run(QStringLiteral("document.getElementById('%1').click(); true").arg(link));
        const QUrl openedElsewhere(QStringLiteral("https://elsewhere.example/opened"));
        QTRY_VERIFY_WITH_TIMEOUT(rig.opened.contains(openedElsewhere), 20000);
        QTest::qWait(1000);
        QCOMPARE(rig.run(QStringLiteral("location.pathname")).toString(), workflows.path());
        QVERIFY(rig.store->currentUrl().query().isEmpty());
        rig.run(QStringLiteral("document.getElementById('open-own').click(); true"));
        // The window opened for its own origin loaded in the editor itself.
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->currentUrl().query(), QStringLiteral("opened=1"), 10000);
        QVERIFY(rig.workflowsShown());
        QCOMPARE(rig.run(QStringLiteral("location.pathname")).toString(), workflows.path());
        for (const QUrl &url : std::as_const(rig.opened))
            QVERIFY2(url.scheme() != QLatin1String("file") && url.host() != workflows.host(),
                     qPrintable(url.toString()));

        // A clicked link to another site (this server under its other
        // name) opens inside the editor, not in the browser.
        const qsizetype openedBefore = rig.opened.size();
        const QString otherHost = workflows.host() == QLatin1String("localhost") ? QStringLiteral("127.0.0.1")
                                                                                 : QStringLiteral("localhost");
        rig.run(
            QStringLiteral("var a = document.createElement('a');"
                           "a.href = location.protocol + '//%1:' + location.port + '/vantorix/dashboard?site=other';"
                           "document.body.appendChild(a); a.click(); true")
                .arg(otherHost));
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->currentUrl().host(), otherHost, 10000);
        QCOMPARE(rig.store->currentUrl().query(), QStringLiteral("site=other"));
        QCOMPARE(rig.opened.size(), openedBefore);

        // The same account (written differently) keeps the editor; another has its own store.
        const qint64 pid = rig.store->editorPid();
        rig.store->configure(QStringLiteral("dee@example.com"));
        QCOMPARE(rig.store->editorPid(), pid);
        rig.store->configure(QStringLiteral("other@example.com"));
        QVERIFY(rig.workflowsShown());
        QVERIFY(rig.store->editorPid() != pid);
        QVERIFY(rig.run(QStringLiteral("document.cookie")).toString() != cookie);
        rig.store->configure(QStringLiteral("dee@example.com"));
        QVERIFY(rig.workflowsShown());
        QCOMPARE(rig.run(QStringLiteral("document.cookie")).toString(), cookie);

        // Signing out empties that account's store: its folders go, the other account's stay.
        const QStringList deeFolders = rig.store->storeFolders(rig.service.webBaseUrl(),
                                                               QStringLiteral("dee@example.com"));
        const QStringList otherFolders = rig.store->storeFolders(rig.service.webBaseUrl(),
                                                                 QStringLiteral("other@example.com"));
        QCOMPARE(deeFolders.size(), 2);
        QVERIFY(QDir(deeFolders.first()).exists());
        QCoro::waitFor(rig.store->clearWebsiteData(QStringLiteral("Dee@example.com")));
        QVERIFY(!rig.store->hasEditor());
        for (const QString &folder : deeFolders)
            QVERIFY2(!QDir(folder).exists(), qPrintable(folder));
        QVERIFY(QDir(otherFolders.first()).exists());
        rig.page->configure();
        QVERIFY(rig.workflowsShown());
        QVERIFY(rig.run(QStringLiteral("document.cookie")).toString() != cookie);

        // The editor ending says so; "Try again" starts it again.
        ::kill(pid_t(rig.store->editorPid()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(rig.store->errorMessage().value_or(QString()), kStopped, 10000);
        QVERIFY(rig.page->errorState()->isVisible());
        QCOMPARE(rig.page->errorMessage()->text(), kStopped);
        rig.page->tryAgainButton()->click();
        QVERIFY(rig.workflowsShown());
        QVERIFY(!rig.page->errorState()->isVisible());
    }

    void aClickedMailLinkReachesTheMailApplication()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs a private desktop (scripts/with-desktop)");
        // A desktop of its own for the mail links: a mail application that
        // writes down what it was given, the default for mailto: links.
        QTemporaryDir desktopHome;
        const QString config = desktopHome.filePath(QStringLiteral("config"));
        const QString data = desktopHome.filePath(QStringLiteral("data"));
        const QString written = desktopHome.filePath(QStringLiteral("mail-given"));
        QVERIFY(QDir().mkpath(config) && QDir().mkpath(data + QStringLiteral("/applications")));
        const QString mailer = desktopHome.filePath(QStringLiteral("fake-mailer"));
        {
            QFile script(mailer);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(written).toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QFile entry(data + QStringLiteral("/applications/fake-mailer.desktop"));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Fake Mailer\nExec=%1 %u\n"
                                       "MimeType=x-scheme-handler/mailto;x-scheme-handler/vantorix-custom;\n")
                            .arg(mailer)
                            .toUtf8());
            entry.close();
            QFile defaults(config + QStringLiteral("/mimeapps.list"));
            QVERIFY(defaults.open(QIODevice::WriteOnly));
            defaults.write("[Default Applications]\nx-scheme-handler/mailto=fake-mailer.desktop\n"
                           "x-scheme-handler/vantorix-custom=fake-mailer.desktop\n");
        }
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");

        EditorRig rig;
        XdgUrlOpener opener;
        QVERIFY(rig.start([&rig, &opener](const QUrl &url) {
            rig.opened << url;
            opener.open(url);
        }));
        QVERIFY(rig.workflowsShown());
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        QTest::qWait(500); // the embedded window placed and drawn
        const QJsonArray box = QJsonDocument::fromJson(
                                   rig.run(QStringLiteral(
                                               "var r = document.getElementById('mail').getBoundingClientRect();"
                                               " JSON.stringify([r.left, r.top, r.width, r.height])"))
                                       .toString()
                                       .toUtf8())
                                   .array();
        QCOMPARE(box.size(), 4);
        const QPoint inPage(int(box.at(0).toDouble() + box.at(2).toDouble() / 2),
                            int(box.at(1).toDouble() + box.at(3).toDouble() / 2));
        const QUrl workflows = rig.store->currentUrl();
        rig.run(QStringLiteral("window.clickedId = ''; document.addEventListener('click', function (e) {"
                               " window.clickedId = e.target.id || e.target.tagName; }, true); true"));
        // A click on the link through the editor's own input path: the engine
        // hands a mail link out only on a user's click, never on a script's.
        rig.store->clickAt(inPage);
        // The click landed on the link itself.
        QTRY_COMPARE_WITH_TIMEOUT(rig.run(QStringLiteral("window.clickedId")).toString(), QStringLiteral("mail"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:team@example.com"))}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(written), 10000);
        QFile given(written);
        QVERIFY(given.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(given.readAll()).trimmed(), QStringLiteral("mailto:team@example.com"));
        // The editor stayed where it was, and the click was handed out once.
        QCOMPARE(rig.run(QStringLiteral("location.pathname")).toString(), workflows.path());
        QTest::qWait(500);
        QCOMPARE(rig.opened.size(), 1);

        // A link of another scheme goes to the desktop's handler of that
        // scheme as well; a file: link goes nowhere.
        const auto clickLink = [&rig](const QString &id) {
            const QJsonArray r = QJsonDocument::fromJson(
                                     rig.run(QStringLiteral(
                                                 "var r = document.getElementById('%1').getBoundingClientRect();"
                                                 " JSON.stringify([r.left, r.top, r.width, r.height])")
                                                 .arg(id))
                                         .toString()
                                         .toUtf8())
                                     .array();
            rig.store->clickAt(QPoint(int(r.at(0).toDouble() + r.at(2).toDouble() / 2),
                                      int(r.at(1).toDouble() + r.at(3).toDouble() / 2)));
        };
        clickLink(QStringLiteral("file"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.run(QStringLiteral("window.clickedId")).toString(), QStringLiteral("file"), 5000);
        clickLink(QStringLiteral("custom"));
        QTRY_COMPARE_WITH_TIMEOUT(rig.run(QStringLiteral("window.clickedId")).toString(), QStringLiteral("custom"),
                                  5000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.opened.size(), 2, 10000);
        QCOMPARE(rig.opened.last(), QUrl(QStringLiteral("vantorix-custom:run")));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QFile again(written);
                return again.open(QIODevice::ReadOnly) && again.readAll().contains("vantorix-custom:run");
            }(),
            10000);
        QCOMPARE(rig.run(QStringLiteral("location.pathname")).toString(), workflows.path());
    }
};

VANTORIX_TEST(WorkflowEditorOnDesktop)
#include "tst_WorkflowEditorOnDesktop.moc"
