// Carrying out a matched shortcut: single steps and chains, the service's
// steps, the context in an address (encoded, asked of the service first),
// only catalogue entries launched, the scheme the configuration wrote kept,
// and success only when something was opened.

#include "voicecommands/VoiceShortcutRunner.h"
#include "voicecommands/core/VoiceShortcutMatch.h"

#include "api/TransportError.h"

#include "platform/memory/MemorySystemControl.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct RunnerRig {
    MemorySystemControl desktop;
    QList<VoiceCommand> shortcuts;
    QList<QUrl> opened;
    bool openSucceeds = true;
    QStringList serviceCalls;
    // Answers of the service in turn; none: the request fails.
    QList<std::optional<VoiceCommandExecuteResult>> serviceAnswers;
    QTemporaryDir dir;
    QString calculatorEntry;
    std::unique_ptr<VoiceShortcutRunner> runner;

    RunnerRig()
    {
        calculatorEntry = dir.filePath(QStringLiteral("org.example.Calculator.desktop"));
        QFile f(calculatorEntry);
        f.open(QIODevice::WriteOnly);
        f.write("[Desktop Entry]\nType=Application\nName=Calculator\nExec=true\n");
        f.close();
        desktop.installed = {{QStringLiteral("Calculator"), calculatorEntry}};
        VoiceShortcutRunner::Services s{desktop, {}, {}, {}, {}};
        s.match = [this](const QString &t) { return voiceshortcuts::match(shortcuts, t); };
        s.runOnService = [this](QString id, QString text) -> QCoro::Task<VoiceCommandExecuteResult> {
            serviceCalls << id + QLatin1Char(' ') + text;
            const auto answer = serviceAnswers.isEmpty() ? std::nullopt : serviceAnswers.takeFirst();
            if (!answer)
                throw TransportError(QNetworkReply::ConnectionRefusedError, QStringLiteral("offline"));
            co_return *answer;
        };
        s.openUrl = [this](const QUrl &url) {
            opened << url;
            return openSucceeds;
        };
        s.webOrigin = [] { return QStringLiteral("https://dashboard.example"); };
        runner = std::make_unique<VoiceShortcutRunner>(std::move(s));
    }

    VoiceCommand add(const QString &mode, const QString &phrase, const QList<VoiceCommandAction> &actions)
    {
        VoiceCommand c;
        c.id = QStringLiteral("c%1").arg(shortcuts.size());
        c.matchMode = mode;
        c.triggerPhrase = phrase;
        c.iconName = QStringLiteral("bolt");
        c.iconColor = QStringLiteral("#FF9500");
        if (actions.size() == 1) {
            c.actionType = actions.first().actionType;
            c.actionConfig = actions.first().actionConfig;
        } else {
            std::tie(c.actionType, c.actionConfig) = VoiceCommand::encodeActions(actions);
        }
        shortcuts << c;
        return c;
    }

    std::optional<VoiceCommandExecuteResult> run(const VoiceCommand &c, const QString &transcript)
    {
        return QCoro::waitFor(runner->execute(c, transcript));
    }
};

VoiceCommandAction act(const QString &type, const StringMap &config = {})
{
    return VoiceCommandAction(type, config);
}

VoiceCommandExecuteResult answer(bool success, const QString &text)
{
    return VoiceCommandExecuteResult{success, text, {}, {}, QStringLiteral("summarize")};
}

} // namespace

class VoiceShortcutRunnerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A service step gets the whole transcript and its answer comes back
    // unchanged; a failed request gives no result.
    void serviceStep()
    {
        RunnerRig rig;
        const VoiceCommand c = rig.add("starts_with", "summarize", {act("summarize")});
        rig.serviceAnswers = {answer(true, "Done")};
        QCOMPARE(rig.run(c, "Summarize my inbox"), answer(true, "Done"));
        QCOMPARE(rig.serviceCalls, QStringList{"c0 Summarize my inbox"});
        QVERIFY(!rig.run(c, "Summarize again"));
    }

    void chains_data()
    {
        QTest::addColumn<QString>("firstApp"); // the first step's bundle_identifier
        QTest::addColumn<bool>("serviceFails");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("pagesOpened");

        QTest::newRow("all succeed") << "org.example.Calculator" << false << true
                                     << "Opened Calculator \u2192 Ran it \u2192 Opened https://example.org/a" << 1;
        QTest::newRow("first step stops the chain")
            << "org.example.Missing" << false << false << "App not found: org.example.Missing" << 0;
        QTest::newRow("a failed service step is skipped but spoils success")
            << "org.example.Calculator" << true << false << "Opened Calculator \u2192 Opened https://example.org/a"
            << 1;
    }
    void chains()
    {
        QFETCH(QString, firstApp);
        QFETCH(bool, serviceFails);
        QFETCH(bool, success);
        QFETCH(QString, result);
        QFETCH(int, pagesOpened);
        RunnerRig rig;
        const VoiceCommand c = rig.add("exact", "morning",
                                       {act("open_app", {{"bundle_identifier", firstApp}}), act("summarize"),
                                        act("open_web_page", {{"url", "https://example.org/a"}})});
        if (!serviceFails)
            rig.serviceAnswers = {answer(true, "Ran it")};
        const auto r = rig.run(c, "morning");
        QVERIFY(r);
        QCOMPARE(r->success, success);
        QCOMPARE(r->result, result);
        QCOMPARE(r->actionType, QStringLiteral("multi_action"));
        QCOMPARE(r->iconName, QStringLiteral("bolt"));
        QCOMPARE(rig.opened.size(), pagesOpened);
    }

    void webPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QList<std::optional<VoiceCommandExecuteResult>>>("service");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("serviceCalls");

        using Answers = QList<std::optional<VoiceCommandExecuteResult>>;
        const QString search = QStringLiteral("https://example.org/search?q={{context}}");
        QTest::newRow("service's failure keeps the raw context")
            << search << "search cats and dogs" << Answers{answer(false, "nope")} << true
            << "Opened https://example.org/search?q=cats%20and%20dogs" << 1;
        QTest::newRow("service's better text") << search << "search cats and dogs" << Answers{answer(true, "cute cats")}
                                               << true << "Opened https://example.org/search?q=cute%20cats" << 1;
        QTest::newRow("service offline") << search << "search cats" << Answers{std::nullopt} << true
                                         << "Opened https://example.org/search?q=cats" << 1;
        QTest::newRow("only the phrase: placeholder emptied, service not asked")
            << search << "search" << Answers{} << true << "Opened https://example.org/search?q=" << 0;
        QTest::newRow("& and = stay") << search << "search a&b=c" << Answers{std::nullopt} << true
                                      << "Opened https://example.org/search?q=a&b=c" << 1;
        QTest::newRow("no placeholder: as configured, service not asked")
            << "https://example.org/fixed"
            << "search cats" << Answers{} << true << "Opened https://example.org/fixed" << 0;
        QTest::newRow("no url") << ""
                                << "search cats" << Answers{} << false << "No URL configured" << 0;
        QTest::newRow("the context may not choose the scheme")
            << "{{context}}"
            << "search file:///etc/passwd" << Answers{std::nullopt} << false << "Invalid URL: file:///etc/passwd" << 1;
        QTest::newRow("a file address is never opened")
            << "file:///home/{{context}}"
            << "search notes" << Answers{std::nullopt} << false << "Invalid URL: file:///home/notes" << 1;
    }
    void webPage()
    {
        QFETCH(QString, url);
        QFETCH(QString, transcript);
        QFETCH(QList<std::optional<VoiceCommandExecuteResult>>, service);
        QFETCH(bool, success);
        QFETCH(QString, result);
        QFETCH(int, serviceCalls);
        RunnerRig rig;
        StringMap config;
        if (!url.isEmpty())
            config.insert("url", url);
        const VoiceCommand c = rig.add("starts_with", "search", {act("open_web_page", config)});
        rig.serviceAnswers = service;
        const auto r = rig.run(c, transcript);
        QVERIFY(r);
        QCOMPARE(r->result, result);
        QCOMPARE(r->success, success);
        QCOMPARE(rig.serviceCalls.size(), serviceCalls);
        if (serviceCalls)
            QCOMPARE(rig.serviceCalls.first(), "c0 " + transcript);
        QCOMPARE(rig.opened.size(), success ? 1 : 0);
    }

    // Success is reported only when the page was opened; the inline input's
    // entry fills the shortcut's own address with the typed context.
    void openedOrNot()
    {
        RunnerRig rig;
        const VoiceCommand c = rig.add("exact", "docs", {act("open_web_page", {{"url", "https://e.org/{{context}}"}})});
        rig.openSucceeds = false;
        const auto failed = rig.run(c, "docs");
        QCOMPARE(failed->success, false);
        QCOMPARE(failed->result, QStringLiteral("Failed to open https://e.org/"));
        rig.openSucceeds = true;
        const VoiceCommandExecuteResult typed = QCoro::waitFor(rig.runner->openWebPage(c, "a b"));
        QCOMPARE(typed.result, QStringLiteral("Opened https://e.org/a%20b"));
        QVERIFY(typed.success);
        QVERIFY(rig.serviceCalls.isEmpty());
    }

    void openApp_data()
    {
        QTest::addColumn<StringMap>("config");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("launched");

        QTest::newRow("name alone is not enough")
            << StringMap{{"app_name", "Calculator"}} << false << "No app configured" << false;
        QTest::newRow("desktop entry id")
            << StringMap{{"bundle_identifier", " org.example.Calculator "}} << true << "Opened Calculator" << true;
        QTest::newRow("configured name shown")
            << StringMap{{"bundle_identifier", "org.example.Calculator"}, {"app_name", "Calc"}} << true << "Opened Calc"
            << true;
        QTest::newRow("unknown id, catalogue path launched")
            << StringMap{{"bundle_identifier", "com.missing"}, {"app_path", "ENTRY"}} << true << "Opened Calculator"
            << true;
        QTest::newRow("a path outside the catalogue is never launched")
            << StringMap{{"app_path", "/bin/sh"}, {"app_name", "Shell"}} << false << "App not found: Shell" << false;
        QTest::newRow("label falls back to the id")
            << StringMap{{"bundle_identifier", "com.missing"}} << false << "App not found: com.missing" << false;
    }
    void openApp()
    {
        QFETCH(StringMap, config);
        QFETCH(bool, success);
        QFETCH(QString, result);
        QFETCH(bool, launched);
        RunnerRig rig;
        if (config.value("app_path") == QLatin1String("ENTRY"))
            config.insert("app_path", rig.calculatorEntry);
        const VoiceCommand c = rig.add("exact", "calc", {act("open_app", config)});
        const auto r = rig.run(c, "calc");
        QCOMPARE(r->result, result);
        QCOMPARE(r->success, success);
        QCOMPARE(rig.desktop.calls(), launched ? QStringList{"launch " + rig.calculatorEntry} : QStringList{});
    }

    void createChat_data()
    {
        QTest::addColumn<StringMap>("config");
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("address");

        const QString base = QStringLiteral("https://dashboard.example/vantorix/dashboard/chat?message=");
        QTest::newRow("no message key, exact phrase") << StringMap{} << "new chat" << base;
        QTest::newRow("context in the template") << StringMap{{"message", "Explain {{context}}!"}}
                                                 << "new chat about a&b" << base + "Explain%20about%20a&b!";
        QTest::newRow("empty message stays empty") << StringMap{{"message", ""}} << "new chat about x" << base;
    }
    void createChat()
    {
        QFETCH(StringMap, config);
        QFETCH(QString, transcript);
        QFETCH(QString, address);
        RunnerRig rig;
        const VoiceCommand c = rig.add("starts_with", "new chat", {act("create_chat", config)});
        const auto r = rig.run(c, transcript);
        QCOMPARE(r->result, QStringLiteral("Opened chat"));
        QCOMPARE(rig.opened.size(), 1);
        QCOMPARE(rig.opened.first().toString(QUrl::FullyEncoded), address);
        QVERIFY(rig.serviceCalls.isEmpty());
    }
};

VANTORIX_TEST(VoiceShortcutRunnerTest)
#include "tst_VoiceShortcutRunner.moc"
