// The tray application as main() builds it: its surfaces and the account's
// windows opening the pages they name, the capture panel, command mode, the
// menus in front and the clipboard panels.

#include "TrayRig.h"

#include "voicecommands/CommandModeHUDState.h"
#include "voicecommands/views/CommandModeHUD.h"

#include <type_traits>

namespace {

// The tray signed in past the onboarding over the simulated desktop, with
// "Notes" in front and `field` focused in it: the field's id, or 0 when the
// tray did not start.
int startWithFieldInFront(RunningTray &app, bool trusted, SimulatedDesktop::Field field)
{
    constexpr qint64 kNotes = 4321;
    app.signedIn = true;
    app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
    SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
    app.desktop = &desktop;
    if (!app.start())
        return 0;
    desktop.reset();
    desktop.trusted = trusted;
    desktop.applications().launch({kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 7});
    desktop.applications().setFrontmost(kNotes);
    field.pid = kNotes;
    const int fieldId = desktop.addField(field);
    desktop.focusField(fieldId);
    return fieldId;
}

} // namespace

class TrayPagesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A spoken "add to my dictionary" is not typed: it opens the dictionary
    // page with the selection of the focused field of the application in
    // front, read through the insertion side's accessibility layer (here the
    // simulated desktop of a headless run). The tray's action does the same.
    void dictionaryOpensWithTheSelectionInFront_data()
    {
        QTest::addColumn<QString>("spoken"); // empty: the tray's action
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("prefill"); // "-": none
        QTest::newRow("spoken, selection in a text field") << "ADD   to my dictionary!" << true << false << "two words";
        QTest::newRow("spoken, password field") << "add to the dictionary" << true << true << "-";
        QTest::newRow("spoken, typing into applications not allowed") << "Add dictionary." << false << false << "-";
        QTest::newRow("tray action") << "" << true << false << "two words";
    }

    void dictionaryOpensWithTheSelectionInFront()
    {
        QFETCH(QString, spoken);
        QFETCH(bool, trusted);
        QFETCH(bool, password);
        QFETCH(QString, prefill);
        SimulatedDesktop::Field field;
        field.secure = password;
        field.role = password ? QStringLiteral("password text") : QStringLiteral("text");
        field.value = QStringLiteral("keep  two   words \n here");
        field.selection = TextRange{5, 14};
        RunningTray app;
        const int fieldId = startWithFieldInFront(app, trusted, field);
        QVERIFY2(fieldId > 0, "the tray did not start");
        SimulatedDesktop &desktop = *app.desktop;

        // The window opens on the dictionary page, its new word's form holding the selection.
        wiring::DictationShell &d = app.pipeline();
        if (spoken.isEmpty()) {
            app.tray->delegate().openDictionaryPage(AppDelegate::DictionaryAction::Add);
        } else {
            QCOMPARE(d.viewModel->take().currentRecordingMode, RecordingMode::Transcription);
            d.router->handleTranscriptionComplete(spoken);
        }
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Dictionary);
        auto *page = qobject_cast<DictionaryPage *>(window.currentPage());
        QVERIFY(page);
        QVERIFY(page->isVisible());
        QWidget *form = page->newWordForm();
        QVERIFY(form);
        const QList<QLineEdit *> fields = form->findChildren<QLineEdit *>();
        QVERIFY(!fields.isEmpty());
        QCOMPARE(fields.first()->text().isEmpty() ? QStringLiteral("-") : fields.first()->text(), prefill);
        // Nothing was typed or pasted into the field in front.
        QCOMPARE(desktop.field(fieldId).value, QStringLiteral("keep  two   words \n here"));
        desktop.reset();
    }

    // A second request while the dictionary page is shown: the kept page starts
    // afresh with the new selection in its form, the word typed before gone.
    void dictionaryRequestWhileShownRefillsTheForm()
    {
        SimulatedDesktop::Field field;
        field.role = QStringLiteral("text");
        field.value = QStringLiteral("Ondrej met Quillfeather");
        field.selection = TextRange{0, 6};
        RunningTray app;
        const int fieldId = startWithFieldInFront(app, true, field);
        QVERIFY2(fieldId > 0, "the tray did not start");
        SimulatedDesktop &desktop = *app.desktop;

        wiring::DictationShell &d = app.pipeline();
        app.tray->delegate().openDictionaryPage(AppDelegate::DictionaryAction::Add);
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Dictionary);
        auto *page = qobject_cast<DictionaryPage *>(window.currentPage());
        QVERIFY(page);
        QTRY_COMPARE(page->wordField()->text(), QStringLiteral("Ondrej"));
        QTest::keyClicks(page->wordField(), QStringLiteral(" Novak"));

        desktop.field(fieldId).selection = TextRange{11, 12};
        app.tray->delegate().openDictionaryPage(AppDelegate::DictionaryAction::Add);
        QTRY_COMPARE(page->wordField()->text(), QStringLiteral("Quillfeather"));
        QCOMPARE(window.currentPage(), page);
        QVERIFY(page->isVisible());
        desktop.reset();
    }

    // The call detector's request to open the Meetings page, made before the
    // window exists: the page opens with the new meeting sheet for that call;
    // the same page asked for again opens no second sheet; "Connect" opens the
    // dashboard's calendar page in the browser.
    void meetingsOpenWithTheAskedCallsSheet()
    {
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app] { app.services.defaults().setBool("has_completed_onboarding", true); };
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        QVERIFY(!d.accountWindows->isDesktopWindowVisible());
        d.navigation->open(AppTab::Meetings, MeetingsRequest{QStringLiteral("Zoom")});
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Meetings);
        auto *page = qobject_cast<MeetingsPage *>(window.currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->newMeetingSheet() && page->newMeetingSheet()->isVisible());
        NewMeetingSheet *sheet = page->newMeetingSheet();
        QCOMPARE(
            sheet->hintLabel()->text(),
            QStringLiteral("Paste your Zoom call's invite link. In Zoom, open Meeting information and copy the link."));
        QVERIFY(sheet->linkField()->text().isEmpty());

        d.navigation->open(AppTab::Meetings);
        QTest::qWait(100);
        QCOMPARE(page->newMeetingSheet(), sheet);

        // No calendar connected at the stand-in: the "Connect" line.
        QPushButton *connectButton = nullptr;
        QTRY_VERIFY((connectButton = sheet->findChild<QPushButton *>(QStringLiteral("connect-calendar-button"))));
        connectButton->click();
        QCOMPARE(app.opener.opened,
                 QList<QUrl>{
                     QUrl(app.service.webBaseUrl().toString() + QStringLiteral("/vantorix/dashboard/integrations"))});
        QVERIFY(sheet->isVisible());
    }

    // The floating bar's two prompts open their pages through the program's
    // navigation: after a limit notice a click opens the upgrade page, while
    // typing into other applications is not allowed one opens Settings on the
    // Permissions pane, over the page shown before.
    void barPromptsOpenTheirPages()
    {
        MemoryPermissions permissions;
        permissions.microphone = Permissions::Status::Authorized;
        RunningTray app;
        app.signedIn = true;
        app.beforeLaunch = [&app, &permissions] {
            app.services.defaults().setBool("has_completed_onboarding", true);
            platform::Layers layers = app.services.platformLayers();
            layers.permissions = &permissions;
            app.services.usePlatform(layers);
        };
        QVERIFY(app.start());
        wiring::DictationShell &d = app.pipeline();
        FloatingBarController &bar = *d.surfaces->barController;
        const auto click = [&bar] {
            const QPointF c = bar.visiblePillRect().center();
            bar.mousePressed(c, bar.frame().topLeft() + c);
            bar.mouseReleased(c);
        };
        QVERIFY(!d.accountWindows->isDesktopWindowVisible());

        // The limit notice as the pipeline sends it; the bar flashes, a click opens the upgrade page.
        d.viewModel->requestUpgradeWindow(QStringLiteral("Daily limit reached"), QStringLiteral("/vantorix/pricing"),
                                          2000, 2000);
        QTRY_VERIFY(d.surfaces->status->flash() == TakeFlash::LimitReached);
        click();
        QTRY_VERIFY(d.accountWindows->isDesktopWindowVisible());
        DesktopWindow &window = d.accountWindows->desktopWindow();
        QCOMPARE(window.model().selectedTab(), AppTab::Upgrade);
        QVERIFY(qobject_cast<UpgradePageView *>(window.currentPage()));

        // Typing into applications not allowed: the bar's prompt opens the Permissions pane.
        window.select(AppTab::Dictionary);
        app.services.defaults().setString("vantorix.settingsPane", "general");
        permissions.set(Permissions::Status::Authorized, Permissions::Status::Authorized, false);
        QTRY_COMPARE(d.surfaces->status->missingAccess(), std::optional(MissingAccess::Accessibility));
        click();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Settings);
        auto *settings = qobject_cast<SettingsPage *>(window.currentPage());
        QVERIFY(settings);
        QCOMPARE(settings->pane(), SettingsPane::Permissions);
        QCOMPARE(app.services.defaults().string("vantorix.settingsPane"), std::optional<QString>("permissions"));
        // Its back button returns to the page shown before.
        settings->escape();
        QTRY_COMPARE(window.model().selectedTab(), AppTab::Dictionary);
    }

    // Settings → Capture reads the windows on screen through the program's own
    // wiring: the debug panel opens with an application's title and text,
    // never its password field's.
    void captureFromSettingsOpensTheDebugPanel()
    {
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        QVERIFY(app.start());
        constexpr qint64 kNotes = 4711;
        desktop.applications().launch(
            RunningApplication{kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 0});
        auto window = desktop.tree().addWindow(kNotes, {{QStringLiteral("AXTitle"), QStringLiteral("Groceries")}});
        MemoryAccessibleTree::addChild(window,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXStaticText")},
                                        {QStringLiteral("AXValue"), QStringLiteral("Buy milk")}});
        MemoryAccessibleTree::addChild(window,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXSecureTextField")},
                                        {QStringLiteral("AXValue"), QStringLiteral("hunter2")}})
            ->secure = true;
        app.screen->content.windows = {
            ShareableWindow{1, kNotes, QStringLiteral("Notes"), QStringLiteral("Groceries"), QRectF(0, 0, 400, 300)}};

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::Capture));
        QVERIFY(section);
        auto *capture = section->findChild<QPushButton *>();
        QVERIFY(capture);
        QCOMPARE(capture->text(), QStringLiteral("Capture"));
        capture->click();
        WindowManager &wm = *app.pipeline().surfaces->windowManager;
        QTRY_VERIFY(wm.screenContextDebugWindow());
        auto *panel = dynamic_cast<WidgetWindow *>(wm.screenContextDebugWindow());
        QVERIFY(panel);
        auto *view = qobject_cast<ScreenContextDebugView *>(panel->widget());
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("Screen Context"));
        QTRY_COMPARE(view->textArea()->toPlainText(), QStringLiteral("[Notes] Groceries\nGroceries Buy milk"));
        // Its close button closes it.
        view->closeButton()->click();
        QTRY_VERIFY(!wm.screenContextDebugWindow());
        desktop.tree().clear();
        desktop.applications().quit(kNotes);
        app.screen->content.windows.clear();
    }

    // Command mode needs voice commands on and a Tallyform key. Settings →
    // Shortcuts → Voice Commands, where its notice sends the user, says what
    // is missing, takes the folder whose ".env" holds the key, finds the key
    // there, and command mode then starts; with the switch off it refuses
    // again and the section says so.
    void commandModeStartsOnceVoiceCommandsAreSetUp()
    {
        const QByteArray keyBefore = qgetenv("TALLYFORM_API_KEY");
        qunsetenv("TALLYFORM_API_KEY");
        const auto restore = qScopeGuard([&] {
            if (!keyBefore.isEmpty())
                qputenv("TALLYFORM_API_KEY", keyBefore);
        });
        // A run of its own: its settings object is made over the settings
        // this run has, as in the program, where there is one of each.
        RunningTray app(RunningTray::Screen::Desktops);
        QVERIFY(app.start());
        AppSettings &settings = app.services.settings();
        AppDelegate &delegate = app.tray->delegate();
        ContentViewModel *vm = delegate.viewModel();
        wiring::VoiceCommandsSide &side = *app.pipeline().voiceCommands;
        const auto engaged = [&side] { return side.commandMode && side.commandMode->isActive(); };

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::VoiceCommands));
        QVERIFY(section);
        auto *folder = section->findChild<QLineEdit *>(QStringLiteral("voice-commands-folder"));
        auto *status = section->findChild<QLabel *>(QStringLiteral("voice-commands-status"));
        auto *again = section->findChild<QPushButton *>(QStringLiteral("voice-commands-check-again"));
        auto *toggle = section->findChild<SettingsRow *>(QStringLiteral("voice-commands-switch"));
        QVERIFY(folder && status && again && toggle);
        QVERIFY(toggle->isOn());

        // A folder without the key: the section says where to put it.
        QTemporaryDir project;
        QVERIFY(project.isValid());
        folder->setText(project.path());
        Q_EMIT folder->editingFinished();
        QCOMPARE(settings.orvelProjectPath(), project.path());
        const QString envFile = QDir(project.path()).filePath(QStringLiteral(".env"));
        // The keyring's line first, then the key file in the chosen folder and
        // the environment. The folder's check answers later than the launch's
        // (of the default folder), so the status is waited on until it names
        // the chosen folder's file.
        QTRY_VERIFY(status->text().startsWith(QStringLiteral("No Tallyform key yet, so voice commands can't work.")));
        QTRY_VERIFY(status->text().contains(QStringLiteral("Or add the line TALLYFORM_API_KEY=your key to %1, or start "
                                                           "Vantorix with TALLYFORM_API_KEY set in its environment.")
                                                .arg(envFile)));
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_COMPARE(vm->toastMessage(), CommandModeController::commandModeNeedsSetupMessage());
        QVERIFY(vm->toastMessage().contains(QString::fromUtf8("Settings → Shortcuts → Voice Commands")));
        QVERIFY(!engaged());

        // The key put there and checked again: command mode starts.
        {
            QFile env(envFile);
            QVERIFY(env.open(QIODevice::WriteOnly));
            env.write("OTHER=1\nTALLYFORM_API_KEY=tf-test-key\n");
        }
        again->click();
        QTRY_COMPARE(status->text(), QStringLiteral("Ready: the Tallyform key was found."));
        QVERIFY(side.routingAvailable());
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_VERIFY(engaged());
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_VERIFY(!engaged());

        // Switched off in the section: refused again, and the section says why.
        vm->showToastMessage(QString(), ToastType::Info, 0);
        QTRY_VERIFY(vm->toastMessage().isEmpty());
        toggle->switchButton()->click();
        QVERIFY(!settings.orvelRoutingEnabled());
        QTRY_COMPARE(status->text(), QStringLiteral("Voice commands are off."));
        delegate.statusMenuActions().toggleCommandMode();
        QTRY_COMPARE(vm->toastMessage(), CommandModeController::commandModeNeedsSetupMessage());
        QVERIFY(!engaged());
    }

    // "What can I say here?" through the program's own wiring: the panel
    // lists the menus of the application in front, read through the
    // accessibility layer, with their shortcuts and the built-in group.
    void whatCanISayHereListsTheMenusInFront()
    {
        RunningTray app;
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app.services);
        app.desktop = &desktop;
        QVERIFY(app.start());
        constexpr qint64 kNotes = 4712;
        desktop.applications().launch(
            RunningApplication{kNotes, QStringLiteral("Notes"), QStringLiteral("notes"), {}, 3});
        desktop.applications().setFrontmost(kNotes);
        auto window = desktop.tree().addWindow(kNotes, {{QStringLiteral("AXTitle"), QStringLiteral("Groceries")}});
        auto bar = MemoryAccessibleTree::addChild(window, {{QStringLiteral("AXRole"), QStringLiteral("AXMenuBar")}});
        auto file = MemoryAccessibleTree::addChild(bar,
                                                   {{QStringLiteral("AXRole"), QStringLiteral("AXMenuItem")},
                                                    {QStringLiteral("AXTitle"), QStringLiteral("File")}});
        auto menu = MemoryAccessibleTree::addChild(file, {{QStringLiteral("AXRole"), QStringLiteral("AXMenu")}});
        MemoryAccessibleTree::addChild(menu,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXMenuItem")},
                                        {QStringLiteral("AXTitle"), QStringLiteral("New Note")},
                                        {QStringLiteral("AXKeyShortcut"), QStringLiteral("<Control>n")}});

        // Neither the panel's window nor the command mode card's is made at
        // the launch: each is made when it first shows.
        const auto count = [](auto *type) {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                n += qobject_cast<std::remove_pointer_t<decltype(type)> *>(w) != nullptr;
            return n;
        };
        QCOMPARE(count(static_cast<ActionsPanelView *>(nullptr)), 0);
        QCOMPARE(count(static_cast<CommandModeHUD *>(nullptr)), 0);

        app.tray->delegate().statusMenuActions().showActionsPanel();
        const QString sep = QString::fromUtf8(" \u203A ");
        ActionsPanelView *panel = nullptr;
        QTRY_VERIFY((panel = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<ActionsPanelView *>(w); p && p->isVisible())
                    return p;
            return static_cast<ActionsPanelView *>(nullptr);
        }()));
        QTRY_VERIFY2(panel->shownLines().contains(QStringLiteral("New Note  [Ctrl+N]")),
                     qPrintable(panel->shownLines().join('\n')));
        const QStringList lines = panel->shownLines();
        QCOMPARE(
            lines.mid(0, 2),
            (QStringList{QStringLiteral("Say it in Notes"), QStringLiteral("Notes") + sep + QStringLiteral("File")}));
        QVERIFY(lines.contains(QStringLiteral("Always available")));
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());
        // Shown again, the same window comes back.
        app.tray->delegate().statusMenuActions().showActionsPanel();
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(count(static_cast<ActionsPanelView *>(nullptr)), 1);
        QTest::keyClick(panel, Qt::Key_Escape);
        QVERIFY(!panel->isVisible());

        // The card shows when command mode shows it, made then.
        CommandModeHUDState &card = app.pipeline().voiceCommands->hud();
        card.setVisible(true);
        CommandModeHUD *hud = nullptr;
        QTRY_VERIFY((hud = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *h = qobject_cast<CommandModeHUD *>(w); h && h->isVisible())
                    return h;
            return static_cast<CommandModeHUD *>(nullptr);
        }()));
        card.setVisible(false);
        QTRY_VERIFY(!hud->isVisible());
        card.setVisible(true);
        QTRY_VERIFY(hud->isVisible());
        QCOMPARE(count(static_cast<CommandModeHUD *>(nullptr)), 1);
        card.setVisible(false);
        desktop.tree().clear();
        desktop.applications().quit(kNotes);
    }

    // The clipboard feature through the program's own wiring: with the
    // history on, the shell's actions open and close the history panel, and
    // the settings page gets the feature's section.
    void clipboardPanelsThroughTheShell()
    {
        RunningTray app;
        // The program's settings object lives as long as its services.
        app.services.settings().setClipboardHistoryEnabled(true);
        QVERIFY(app.start());
        QTRY_VERIFY(verboseLines().contains(QStringLiteral("[AppDelegate] Launch: clipboard feature")));
        // The history keeps as many items as the user chose.
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 100);
        app.services.settings().setMaxHistoryItems(25);
        QCOMPARE(HoldwellConfig::maxHistoryItems(), 25);
        app.services.settings().setMaxHistoryItems(100);
        const auto historyPanelShown = [] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowTitle() == QLatin1String("Clipboard History") && w->isVisible())
                    return true;
            return false;
        };
        AppDelegate &delegate = app.tray->delegate();
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("showPanel")));
        QTRY_VERIFY(historyPanelShown()); // after the history's first read
        QVERIFY(!delegate.clipboardOperation(QStringLiteral("closePanels")));
        QTRY_VERIFY(!historyPanelShown());

        std::unique_ptr<QWidget> section(app.services.settingsSections().make(SettingsSlot::Clipboard));
        QVERIFY(section);
        QStringList texts;
        for (QLabel *label : section->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Enable Clipboard History")));
        app.services.settings().setClipboardHistoryEnabled(false);
    }
};

VANTORIX_TEST(TrayPagesTest)
#include "tst_TrayPages.moc"
