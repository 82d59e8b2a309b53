// Where the workflows editor lets a page go: only the origin in use inside it
// (https, plain http on loopback only), other web addresses to the default
// browser when clicked and never by a redirect, mail links to the mail
// application, file: and other schemes dropped; window opening; the account
// part and stored identifier of its web store; the dashboard's hand-on; and
// the sidebar style, which only runs on the origin in use.

#include "pages/PagesSettings.h"
#include "pages/WorkflowBrowserPolicy.h"

#include "support/TestRunner.h"

#include <QTest>

using workflowpolicy::Navigation;
using workflowpolicy::WindowOpening;

Q_DECLARE_METATYPE(Navigation)
Q_DECLARE_METATYPE(WindowOpening)

namespace {

const QUrl kService(QStringLiteral("https://app.vantorix.example"));
const QUrl kLocal(QStringLiteral("http://127.0.0.1:1000"));

} // namespace

class WorkflowBrowserPolicyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void navigationStaysOnTheOriginInUse_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<Navigation>("decision");
        QTest::newRow("own page") << kService << "https://app.vantorix.example/vantorix/dashboard/workflows" << true
                                  << Navigation::Allow;
        QTest::newRow("own page by redirect")
            << kService << "https://app.vantorix.example/x" << false << Navigation::Allow;
        QTest::newRow("own host over http") << kService << "http://app.vantorix.example/x" << true << Navigation::Allow;
        QTest::newRow("foreign link") << kService << "https://elsewhere.example/" << true << Navigation::Allow;
        QTest::newRow("foreign redirect") << kService << "https://elsewhere.example/" << false << Navigation::Allow;
        QTest::newRow("foreign http link") << kService << "http://elsewhere.example/a" << true << Navigation::Allow;
        QTest::newRow("other port") << kService << "https://app.vantorix.example:8443/" << false << Navigation::Allow;
        QTest::newRow("loopback over http")
            << kLocal << "http://127.0.0.1:1000/vantorix/dashboard" << false << Navigation::Allow;
        QTest::newRow("loopback other port") << kLocal << "http://127.0.0.1:2000/" << false << Navigation::Allow;
        QTest::newRow("mail link") << kService << "mailto:team@example.com" << true << Navigation::OpenWithSystem;
        QTest::newRow("mail by redirect") << kService << "mailto:team@example.com" << false << Navigation::Drop;
        QTest::newRow("call link") << kService << "tel:+4712345678" << true << Navigation::OpenWithSystem;
        QTest::newRow("custom scheme") << kService << "vantorix-x://run" << true << Navigation::OpenWithSystem;
        QTest::newRow("file") << kService << "file:///etc/passwd" << true << Navigation::Drop;
        QTest::newRow("file in capitals") << kService << "FILE:///usr/bin/xterm" << true << Navigation::Drop;
        QTest::newRow("script") << kService << "javascript:alert(1)" << true << Navigation::Drop;
        QTest::newRow("the program's own link") << kService << "vantorix://auth?code=1" << true << Navigation::Drop;
        QTest::newRow("the program's sign-in link")
            << kService << "vantorix-auth://callback?code=1" << true << Navigation::Drop;
        QTest::newRow("about") << kService << "about:blank" << false << Navigation::Allow;
        QTest::newRow("blob") << kService << "blob:https://app.vantorix.example/1" << false << Navigation::Allow;
        QTest::newRow("no address") << kService << "" << true << Navigation::Drop;
    }
    void navigationStaysOnTheOriginInUse()
    {
        QFETCH(QUrl, origin);
        QFETCH(QString, url);
        QFETCH(bool, clicked);
        QFETCH(Navigation, decision);
        QCOMPARE(workflowpolicy::navigation(QUrl(url), clicked, origin), decision);
    }

    // The store's own check of what the editor hands out.
    void handedOutsideOnlyWhenSafe_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handed");
        QTest::newRow("https") << "https://elsewhere.example/" << true;
        QTest::newRow("http to loopback") << "http://localhost:9000/" << true;
        QTest::newRow("http elsewhere") << "http://elsewhere.example/" << false;
        QTest::newRow("mail") << "mailto:a@example.com" << true;
        QTest::newRow("other scheme") << "zoommtg://join?x=1" << true;
        QTest::newRow("file") << "file:///usr/bin/xterm" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,x" << false;
        QTest::newRow("own link") << "vantorix://open" << false;
        QTest::newRow("no scheme") << "relative/path" << false;
    }
    void handedOutsideOnlyWhenSafe()
    {
        QFETCH(QString, url);
        QFETCH(bool, handed);
        QCOMPARE(workflowpolicy::mayHandOutside(QUrl(url)), handed);
    }

    void windowOpeningIsHttpsOnly_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QString>("url");
        QTest::addColumn<WindowOpening>("decision");
        QTest::newRow("same origin") << kService << "https://app.vantorix.example/vantorix/x"
                                     << WindowOpening::LoadInEditor;
        QTest::newRow("foreign https") << kService << "https://elsewhere.example/" << WindowOpening::OpenInBrowser;
        QTest::newRow("foreign http") << kService << "http://elsewhere.example/" << WindowOpening::Drop;
        QTest::newRow("http to loopback") << kService << "http://localhost:9000/" << WindowOpening::OpenInBrowser;
        QTest::newRow("local origin") << kLocal << "http://127.0.0.1:1000/a" << WindowOpening::LoadInEditor;
        QTest::newRow("mailto") << kService << "mailto:a@example.com" << WindowOpening::Drop;
        QTest::newRow("javascript") << kService << "javascript:alert(1)" << WindowOpening::Drop;
    }
    void windowOpeningIsHttpsOnly()
    {
        QFETCH(QUrl, origin);
        QFETCH(QString, url);
        QFETCH(WindowOpening, decision);
        QCOMPARE(workflowpolicy::windowOpening(QUrl(url), origin), decision);
    }

    void storeKeyFollowsOriginAndAccount_data()
    {
        QTest::addColumn<QUrl>("origin");
        QTest::addColumn<QString>("email"); // "-": none
        QTest::addColumn<QString>("key");
        QTest::newRow("trimmed, lower case") << kService << " A@X \n"
                                             << "vantorix.workflowBrowser.https://app.vantorix.example.a@x";
        QTest::newRow("guest") << kService << "-"
                               << "vantorix.workflowBrowser.https://app.vantorix.example.guest";
        QTest::newRow("blank is guest") << kService << "   "
                                        << "vantorix.workflowBrowser.https://app.vantorix.example.guest";
        QTest::newRow("local guest") << kLocal << "-"
                                     << "vantorix.workflowBrowser.http://127.0.0.1:1000.guest";
        QTest::newRow("trailing slash") << QUrl(QStringLiteral("https://app.vantorix.example/")) << "b@y"
                                        << "vantorix.workflowBrowser.https://app.vantorix.example.b@y";
    }
    void storeKeyFollowsOriginAndAccount()
    {
        QFETCH(QUrl, origin);
        QFETCH(QString, email);
        QFETCH(QString, key);
        const std::optional<QString> e = email == QLatin1String("-") ? std::nullopt : std::optional(email);
        QCOMPARE(pagessettings::workflowBrowserKey(workflowpolicy::originText(origin), workflowpolicy::accountPart(e)),
                 key);
    }

    void badStoredIdentifierIsReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("uuid") << "0b0c7f9e-3f41-4d7e-9a55-6c1a2f7a8e10" << true;
        QTest::newRow("braced") << "{0b0c7f9e-3f41-4d7e-9a55-6c1a2f7a8e10}" << false;
        QTest::newRow("garbage") << "../../etc" << false;
        QTest::newRow("empty") << "" << false;
    }
    void badStoredIdentifierIsReplaced()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        const QUuid id = workflowpolicy::storeIdentifier(stored);
        QVERIFY(!id.isNull());
        QCOMPARE(id.toString(QUuid::WithoutBraces) == stored, kept);
        if (!kept) // a new one each time
            QVERIFY(workflowpolicy::storeIdentifier(stored) != id);
    }

    void dashboardLeadsOnToWorkflows_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("leads");
        QTest::newRow("dashboard") << "https://app.vantorix.example/vantorix/dashboard" << true;
        QTest::newRow("slash") << "https://app.vantorix.example/vantorix/dashboard/" << true;
        QTest::newRow("deeper") << "https://app.vantorix.example/vantorix/dashboard/settings" << false;
        QTest::newRow("other host") << "https://elsewhere.example/vantorix/dashboard" << false;
    }
    void dashboardLeadsOnToWorkflows()
    {
        QFETCH(QString, url);
        QFETCH(bool, leads);
        QCOMPARE(workflowpolicy::leadsOnToWorkflows(QUrl(url), kService), leads);
    }

    void sidebarScriptChecksTheOrigin()
    {
        const QString script = workflowpolicy::sidebarScript(kLocal);
        QVERIFY(script.contains(QStringLiteral("location.origin !== 'http://127.0.0.1:1000'")));
        QVERIFY(script.contains(QStringLiteral(".vantorix-workspace > aside { display: none !important; }")));
        QCOMPARE(workflowpolicy::workflowsUrl(kLocal).toString(),
                 QStringLiteral("http://127.0.0.1:1000/vantorix/dashboard/workflows"));
    }
};

VANTORIX_TEST(WorkflowBrowserPolicyTest)
#include "tst_WorkflowBrowserPolicy.moc"
