// The tray application as main() builds it: Ask AI, the employee chat through
// the desktop window (by the service and on this computer), and the rows that
// cannot run here.

#include "TrayRig.h"

class TrayChatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Ask AI through the running program: the answer is typed into the
    // application that was in front when the panel opened; when that was one
    // of the program's own windows (its settings), nothing is typed into the
    // program and the answer stays on the clipboard with a notice.
    void askAIAnswersIntoTheApplicationInFront_data()
    {
        QTest::addColumn<bool>("ownWindowInFront");
        QTest::newRow("another application") << false;
        QTest::newRow("the program's own window") << true;
    }

    void askAIAnswersIntoTheApplicationInFront()
    {
        QFETCH(bool, ownWindowInFront);
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        app.services.settings().setClipboardHistoryEnabled(true);
        const auto historyOff = qScopeGuard([&app] { app.services.settings().setClipboardHistoryEnabled(false); });
        QVERIFY(app.start());
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: clipboard feature")));
        constexpr qint64 kEditor = 4713;
        desktop.applications().launch(
            RunningApplication{kEditor, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 3});
        const int field = desktop.addField({.pid = kEditor});
        desktop.focusField(field);
        const qint64 own = QCoreApplication::applicationPid();
        if (ownWindowInFront) {
            desktop.applications().launch(
                RunningApplication{own, QStringLiteral("Vantorix"), QStringLiteral("vantorix"), {}, 3});
            desktop.applications().setFrontmost(own);
        }
        const auto cleanUp = qScopeGuard([&desktop, own] {
            desktop.applications().quit(kEditor);
            desktop.applications().quit(own);
            desktop.reset();
        });

        AppDelegate &delegate = app.tray->delegate();
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("showAIPanel")));
        AIPanel *panel = nullptr;
        QTRY_VERIFY((panel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = w->findChild<AIPanel *>(); p && p->isVisible())
                    return p;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<AIPanel *>(w); p && p->isVisible())
                    return p;
            return static_cast<AIPanel *>(nullptr);
        }()));
        const QPointer<AIPanel> shown(panel);
        QTest::keyClicks(panel->field(), QStringLiteral("summarize my clipboard"));
        QCOMPARE(panel->model().inputText(), QStringLiteral("summarize my clipboard"));
        QTest::keyClick(panel->field(), Qt::Key_Return);
        QTRY_VERIFY2(verboseLines().contains(QStringLiteral("[AIChatService] question sent (22 characters)")),
                     qPrintable(verboseLines().join(QLatin1Char('\n')).right(3000)));

        const QString answer = QStringLiteral("Hello world");
        if (!ownWindowInFront) {
            QTRY_COMPARE_WITH_TIMEOUT(desktop.field(field).value, answer, 15000);
            return;
        }
        // Nothing lands in the program's own window or the panel's field.
        QTRY_COMPARE_WITH_TIMEOUT(desktop.clipboardText().value_or(QString()), answer, 15000);
        QTRY_VERIFY(verboseLines().contains(
            QStringLiteral("[AIChatService] answer left on the clipboard: no application to type into")));
        QCOMPARE(desktop.field(field).value, QString());
        // The panel says where the answer went.
        QVERIFY(shown);
        QVERIFY(shown->field()->text() != answer);
        QTRY_COMPARE(shown->model().refusalText(), AIChatService::noTargetMessage());
    }

    // The AI Employee tab: an employee picked in the sidebar, a typed
    // question sent to the service's chat, the answer rendered in the thread
    // and kept on disk, and a refusal shown on the page.
    void employeeChatThroughTheDesktopWindow()
    {
        RunningTray app;
        devservice::AgentStandIn::install(app.service);
        const auto switcherOff = signedInWithTheWorkspaceSwitcher(app);
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(d.chat);
        EmployeeChatStore &store = *d.chat->store;
        QVERIFY(store.employees().size() >= 2);
        d.accountWindows->showDesktopWindow();
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.layer(), DesktopWindow::Layer::Main);
        window.select(AppTab::AIEmployee);
        const AIEmployee employee = store.employees().at(1);
        // The sidebar's employee row, as the chat views draw it.
        QWidget *row = window.sidebar()->findChild<QWidget *>("employee-" + employee.id);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        EmployeeChatPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeeChatPage *>(window.currentPage())));
        QTRY_COMPARE(page->employeeId().value_or(QString()), employee.id);

        // The employee's page answers with an agent run on the stand-in with
        // the employee's model: the message and the reply that grows from it
        // join the thread, the turn reaches the stand-in, and the employee is
        // no longer working. The launch renews the session while the turn
        // starts: a turn whose token the renewal replaced goes once more
        // with the new one, and the answer arrives.
        QTest::keyClicks(page->composer(), QStringLiteral("How do we launch?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE(store.messages(employee.id).size(), 2);
        QCOMPARE(store.messages(employee.id).first().content, QStringLiteral("How do we launch?"));
        QCOMPARE(store.messages(employee.id).last().role, QStringLiteral("assistant"));
        QVERIFY(page->composer()->toPlainText().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(store.selectedEmployee()->status != EmployeeStatus::Working, 15000);
        const QString answer = QStringLiteral("It is 10:30. Anything else?");
        QCOMPARE(store.messages(employee.id).size(), 2);
        QCOMPARE(store.messages(employee.id).last().content, answer);
        QCOMPARE(store.selectedEmployee()->status, EmployeeStatus::Idle);
        const auto asked = app.service.state().requestsTo(QStringLiteral("POST"),
                                                          QStringLiteral("/vantorix/team-agent/stream"));
        QVERIFY(asked.size() == 1 || asked.size() == 2);
        for (const auto &request : asked)
            QVERIFY(QString::fromUtf8(request.body).contains(QStringLiteral("How do we launch?")));
        QCOMPARE(asked.last().status, 200);
        if (asked.size() == 2) {
            QCOMPARE(asked.first().status, 401);
            QVERIFY(asked.first().header("Authorization") != asked.last().header("Authorization"));
        }
        // The page takes the reply's text at its next pass: until then its
        // last bubble is still the empty placeholder's.
        MarkdownContentView *reply = nullptr;
        QTRY_VERIFY(page->bubbles().size() == 2
                    && (reply = page->bubbles().last()->findChild<MarkdownContentView *>()));
        QTRY_COMPARE(reply->drawnTexts(), QStringList{answer});
        QCOMPARE(page->bubbles().size(), 2);
        // The thread is on disk when the program quits.
        store.flush();
        QFile thread(store.threadFilePath(employee.id));
        QVERIFY(thread.open(QIODevice::ReadOnly));
        const QByteArray kept = thread.readAll();
        QVERIFY2(kept.contains("How do we launch?"), kept.constData());
        QVERIFY2(kept.contains(answer.toUtf8()), kept.constData());
    }

    // Rows of engines that cannot run here, as the running program shows them:
    // the status menu greys the recognition engines the settings grey, with
    // the same text, and the settings' voice row greys Kokoro and Piper.
    void rowsThatCannotRunHereSayWhyEverywhere()
    {
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
        QVERIFY(app.start());
        StatusMenu *menu = app.tray->statusMenu();
        QVERIFY(menu);
        const StatusMenuState state = menu->currentState();
        QVERIFY(state.signedIn);
        QVERIFY(state.enginesUnavailable.contains(QStringLiteral("moonshine")));
        QVERIFY(state.enginesUnavailable.contains(QStringLiteral("whisperKit")));
        QVERIFY(!state.enginesUnavailable.contains(QStringLiteral("server")));
        std::unique_ptr<QMenu> built(menu->makeMenu());
        QMenu *engines = nullptr;
        for (QAction *a : built->actions())
            if (a->text().startsWith(QLatin1String("Transcription\t")))
                engines = a->menu();
        QVERIFY(engines);
        QStringList greyedInMenu;
        for (QAction *a : engines->actions())
            if (!a->isEnabled())
                greyedInMenu << a->toolTip();

        wiring::DictationShell &d = app.pipeline();
        app.services.defaults().setString("vantorix.settingsPane", "language");
        d.navigation->open(AppTab::Settings, SettingsRequest{SettingsPane::Language});
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Settings);
        auto *settings = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settings);
        QTRY_COMPARE(settings->pane(), SettingsPane::Language);
        auto *recognition = settings->paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-local-engine");
        QVERIFY(recognition);
        QStringList greyedInSettings;
        auto *picker = recognition->findChild<QComboBox *>();
        QVERIFY(picker);
        for (const auto &option : recognition->options())
            if (!recognition->isOptionEnabled(option.first) && state.enginesUnavailable.contains(option.first))
                greyedInSettings << picker->itemData(picker->findData(option.first), Qt::ToolTipRole).toString();
        QCOMPARE(greyedInMenu, greyedInSettings);
        QVERIFY(greyedInMenu.size() >= 2);

        auto *voices = settings->paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-answer-voice");
        QVERIFY(voices);
        QVERIFY(!voices->isOptionEnabled("kokoro"));
        QVERIFY(!voices->isOptionEnabled("piper"));
        QVERIFY(voices->isOptionEnabled("native"));
        auto *voicePicker = voices->findChild<QComboBox *>();
        QVERIFY(voicePicker);
        QVERIFY(voicePicker->itemData(voicePicker->findData("kokoro"), Qt::ToolTipRole)
                    .toString()
                    .startsWith("Not available on this computer: "));
        QVERIFY(voices->reasonLine()->text().startsWith("Not available on this computer: "));
        QCOMPARE(voices->selection(), QStringLiteral("kokoro")); // the stored default, shown as it is
    }

    // The settings page's model section: the on-device model's card (nothing
    // installed in the test's data folder) and the benchmark's row, whose
    // button opens the one benchmark window.
    void localModelsInTheSettingsPage()
    {
        RunningTray app;
        QVERIFY(app.start());
        std::unique_ptr<QWidget> card(app.services.settingsSections().make(SettingsSlot::OnDeviceModel));
        QVERIFY(card);
        QStringList texts;
        for (QLabel *label : card->findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(card->objectName(), QStringLiteral("local-llm-card"));
        QVERIFY(texts.contains(QStringLiteral("~2.4 GB · runs on this computer")));

        std::unique_ptr<QWidget> row(app.services.settingsSections().make(SettingsSlot::RecognitionBenchmark));
        QVERIFY(row);
        auto *open = row->findChild<QPushButton *>();
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("Open Voice Recognition Optimization Window"));
        const auto benchmarkWindows = [] {
            int shown = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                shown += w->windowTitle() == QLatin1String("Voice Recognition Optimization") && w->isVisible();
            return shown;
        };
        open->click();
        QTRY_COMPARE(benchmarkWindows(), 1);
        open->click();
        QCOMPARE(benchmarkWindows(), 1);
    }

    // An employee on the on-device chat model is answered by this computer,
    // never by the service: with the model missing the answer says so; with
    // the stand-in hub's model in place (its runtime packages stood in for)
    // the model's daemon gives the words.
    void onDeviceEmployeeChatThroughTheDesktopWindow()
    {
        RunningTray app;
        const auto switcherOff = signedInWithTheWorkspaceSwitcher(app);
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        EmployeeChatStore &store = *d.chat->store;
        QList<AIEmployee> employees = store.employees();
        QVERIFY(!employees.isEmpty());
        employees[0].defaultModel = QStringLiteral("local-gemma-4-e2b");
        store.setEmployees(employees);
        const QString id = employees[0].id;
        store.setMessages({}, id);
        d.accountWindows->showDesktopWindow();
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.layer(), DesktopWindow::Layer::Main);
        window.select(AppTab::AIEmployee);
        QWidget *row = window.sidebar()->findChild<QWidget *>("employee-" + id);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        EmployeeChatPage *page = nullptr;
        QTRY_VERIFY((page = qobject_cast<EmployeeChatPage *>(window.currentPage())));
        QTRY_COMPARE(page->employeeId().value_or(QString()), id);
        const auto answerShown = [&]() -> QString {
            const auto *bubble = static_cast<ChatBubble *>(page->bubbles().constLast());
            if (auto *markdown = qobject_cast<MarkdownContentView *>(bubble->content()))
                return markdown->drawnTexts().join(' ');
            return QString();
        };

        QTest::keyClicks(page->composer(), QStringLiteral("What can you do?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE(page->bubbles().size(), 2);
        QTRY_COMPARE(store.messages(id).constLast().content,
                     QStringLiteral("Couldn't run the on-device model: The on-device model isn't downloaded yet. "
                                    "Open Settings → On-device model to download it."));
        QTRY_VERIFY(answerShown().contains(QStringLiteral("isn't downloaded yet")));
        QCOMPARE(store.employees().at(0).status, EmployeeStatus::Error);

        // The hub's tiny model in the model folder and Debian's interpreter,
        // which runs it on torch.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import torch, sentencepiece"}) != 0)
            QSKIP("python3-torch and python3-sentencepiece are not installed");
        LocalLLMService &llm = app.services.localChatModel();
        const auto cleanUp = qScopeGuard([&llm] { QDir(llm.root()).removeRecursively(); });
        const QList<devservice::ModelHubStandIn::Entry> files = devservice::ModelHubStandIn::tinyModel("chat");
        QVERIFY(!files.isEmpty());
        for (const auto &entry : files) {
            const QString path = QDir(llm.modelFolder()).filePath(entry.path);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(entry.bytes);
        }
        QFile marker(QDir(llm.modelFolder()).filePath(".download_complete"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QVERIFY(QDir().mkpath(QFileInfo(llm.pythonPath()).absolutePath()));
        QVERIFY(QFile::link(QStringLiteral("/usr/bin/python3"), llm.pythonPath()));
        QVERIFY(llm.isAvailable());

        // The answer is the tiny model's words: whatever they are, they come
        // from the model, not from an error.
        QTest::keyClicks(page->composer(), QStringLiteral("Who are you?"));
        QTest::keyClick(page->composer(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(store.employees().at(0).status, EmployeeStatus::Idle, 180000);
        QTRY_COMPARE(page->bubbles().size(), 4);
        const QString answer = store.messages(id).constLast().content;
        QVERIFY2(!answer.trimmed().isEmpty() && !answer.startsWith(QStringLiteral("Couldn't")), qPrintable(answer));
        QTRY_VERIFY(answerShown().contains(answer.trimmed().left(3)));
        QVERIFY(app.service.state().requestsTo(QStringLiteral("POST"), QStringLiteral("/vantorix/chat")).isEmpty());
    }
};

VANTORIX_TEST(TrayChatTest)
#include "tst_TrayChat.moc"
