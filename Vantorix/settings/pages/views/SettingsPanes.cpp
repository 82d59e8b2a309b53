#include "settings/pages/views/SettingsPanes.h"

#include "settings/AccountDeletionModel.h"
#include "settings/AccountWebLinks.h"
#include "settings/DictationLanguagesEditorModel.h"
#include "settings/core/StaffAccount.h"
#include "floatingbar/views/BarStyleChoice.h"
#include "foundation/TranscriptionEngines.h"
#include "settings/core/SettingsPagesSettings.h"
#include "settings/core/SettingsSectionSlots.h"
#include "settings/pages/views/AccountDeletionSection.h"
#include "settings/pages/views/DictationLanguagesEditor.h"
#include "settings/pages/views/SettingsPageContext.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSection.h"
#include "settings/views/WrappedLabel.h"

#include "api/APISettings.h"
#include "foundation/FoundationSettings.h"
#include "insertion/AppSettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/TranscriptionPrompt.h"

#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace settingspanes {

namespace {

QWidget *column(QWidget *parent, int spacing)
{
    auto *w = new QWidget(parent);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return w;
}

void add(QWidget *col, QWidget *child)
{
    col->layout()->addWidget(child);
}

QLabel *explanation(const QString &text, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

SettingsSection *section(const QString &title, QWidget *content)
{
    auto *s = new SettingsSection(title);
    s->setContent(content);
    return s;
}

// A section another subsystem supplies, or a note where nobody set it.
QWidget *supplied(const std::function<QWidget *()> &make, const QString &title)
{
    if (make)
        if (QWidget *w = make())
            return w;
    auto *note = explanation(QStringLiteral("Not available yet."), nullptr);
    note->setObjectName(QStringLiteral("settings-not-available"));
    return section(title, note);
}

QWidget *slotSection(const SettingsPageContext &c, SettingsSlot slot, const QString &title)
{
    std::function<QWidget *()> make;
    if (c.slots && c.slots->has(slot))
        make = [&c, slot] { return c.slots->make(slot); };
    return supplied(make, title);
}

SettingsRow *boundRow(const QString &title, const QString &subtitle, bool on, QWidget *parent,
                      std::function<void(bool)> write)
{
    auto *row = new SettingsRow(title, subtitle, on, parent);
    QObject::connect(row, &SettingsRow::toggled, row, [write = std::move(write)](bool value) { write(value); });
    return row;
}

QPushButton *actionButton(const QString &title, const QString &objectName, std::function<void()> action,
                          QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(title);
    button->setMinimumHeight(30);
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px 12px; }"));
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

// Where the shortcut files are, and a button that opens the folder.
QWidget *shortcutScriptsSection(const SettingsPageContext &c)
{
    QWidget *rows = column(nullptr, 10);
    add(rows,
        explanation(QStringLiteral("Each executable file in this folder is a shortcut you can run by voice: say "
                                   "\"run\" and its name (\"run backup\" runs backup.sh). It runs without a "
                                   "shell or arguments; a file other users can change is never run."),
                    rows));
    auto *folder = new QLabel(c.shortcutScriptsFolder, rows);
    folder->setObjectName(QStringLiteral("settings-shortcut-folder"));
    folder->setTextFormat(Qt::PlainText);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folder->setWordWrap(true);
    add(rows, folder);
    auto *status = explanation(QString(), rows);
    status->setObjectName(QStringLiteral("settings-shortcut-folder-status"));
    status->hide();
    std::function<bool()> open = c.openShortcutScriptsFolder;
    auto *button = actionButton(
        QStringLiteral("Open Folder"), QStringLiteral("settings-open-shortcut-folder"),
        [open, status] {
            const bool opened = open && open();
            status->setText(opened ? QString() : QStringLiteral("The folder could not be opened."));
            status->setVisible(!opened);
        },
        rows);
    button->setEnabled(bool(open));
    auto *line = new QWidget(rows);
    auto *lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(button);
    lineLayout->addStretch(1);
    add(rows, line);
    add(rows, status);
    return section(QStringLiteral("Shortcut Files"), rows);
}

// The shortcuts pane: the voice shortcuts, the shortcut files' folder, then
// the send-to-AI-apps switches.
QWidget *shortcutsPane(const SettingsPageContext &c, QWidget *body)
{
    add(body, supplied(c.makeShortcutsSection, QStringLiteral("Voice Shortcuts")));
    if (!c.shortcutScriptsFolder.isEmpty())
        add(body, shortcutScriptsSection(c));
    AppSettings *s = c.settings;
    QWidget *rows = column(nullptr, 16);
    add(rows,
        explanation(QStringLiteral("Start a dictation with an app's name to send the rest to a new chat there. "
                                   "Uses the desktop app when it is installed, otherwise the website."),
                    rows));
    add(rows,
        boundRow(QStringLiteral("ChatGPT"), QStringLiteral("Say \"ChatGPT\" or \"Chat\", then your message."),
                 s->sendToChatGPTEnabled(), rows, [s](bool on) { s->setSendToChatGPTEnabled(on); }));
    add(rows,
        boundRow(QStringLiteral("Claude"), QStringLiteral("Say \"Claude\", then your message."),
                 s->sendToClaudeEnabled(), rows, [s](bool on) { s->setSendToClaudeEnabled(on); }));
    add(rows,
        boundRow(QStringLiteral("Claude Code"),
                 QStringLiteral("Say \"Claude Code\", then your task. Opens a new session."),
                 s->sendToClaudeCodeEnabled(), rows, [s](bool on) { s->setSendToClaudeCodeEnabled(on); }));
    add(body, section(QStringLiteral("Send to AI Apps"), rows));
    add(body, slotSection(c, SettingsSlot::VoiceCommands, QStringLiteral("Voice Commands")));
    return body;
}

QWidget *languagePane(const SettingsPageContext &c, QWidget *body)
{
    ContentViewModel *vm = c.viewModel;
    QWidget *model = column(nullptr, 16);
    if (c.makeModelPicker)
        if (QWidget *picker = c.makeModelPicker())
            add(model, picker);
    add(model,
        new DictationLanguagesEditor(new DictationLanguagesEditorModel(vm->preferences(), c.systemLanguageTags),
                                     model));
    AppSettings *s = c.settings;
    auto *engines = new SettingsPickerRowWithLabels(QStringLiteral("Local transcription"), transcriptionengines::all(),
                                                    s->agentASREngine(), model);
    engines->setObjectName(QStringLiteral("settings-local-engine"));
    // The service (listed first) always transcribes; an on-device engine only
    // where it can run here, and one that cannot says why.
    for (const auto &[code, name] : transcriptionengines::all().mid(1)) {
        const QString reason = c.engineUnavailableReason ? c.engineUnavailableReason(code) : QString();
        if (!reason.isEmpty())
            engines->setOptionUnavailable(code, reason);
        else
            engines->setOptionEnabled(code, c.isEngineUsable && c.isEngineUsable(code));
    }
    QObject::connect(engines, &SettingsPickerRowWithLabels::selectionChosen, engines, [s](const QString &code) {
        s->setAgentASREngine(code);
        s->save();
    });
    add(model, engines);
    if (c.slots && c.slots->has(SettingsSlot::RecognitionBenchmark)) {
        if (QWidget *benchmark = c.slots->make(SettingsSlot::RecognitionBenchmark))
            add(model, benchmark);
    } else {
        auto *row = new QWidget(model);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        auto *benchmarkEnginesLabel = new QLabel(QStringLiteral("Benchmark engines"), row);
        benchmarkEnginesLabel->setTextFormat(Qt::PlainText);
        h->addWidget(benchmarkEnginesLabel);
        h->addStretch(1);
        auto *note = explanation(QStringLiteral("Not available yet."), row);
        note->setObjectName(QStringLiteral("settings-not-available"));
        h->addWidget(note);
        add(model, row);
    }
    add(body, section(QStringLiteral("Model & Language"), model));

    // The voice the agent reads its answers with: one that cannot run here is
    // greyed with the reason, and the stored choice is shown as it is.
    if (const QList<SettingsPickerRowWithLabels::Option> voices = c.voices
            ? c.voices()
            : QList<SettingsPickerRowWithLabels::Option>{};
        !voices.isEmpty()) {
        QWidget *spoken = column(nullptr, 16);
        auto *voice = new SettingsPickerRowWithLabels(QStringLiteral("Voice"), voices, s->agentTTSEngine(), spoken);
        voice->setObjectName(QStringLiteral("settings-answer-voice"));
        for (const auto &[code, name] : voices)
            if (const QString reason = c.voiceUnavailableReason ? c.voiceUnavailableReason(code) : QString();
                !reason.isEmpty())
                voice->setOptionUnavailable(code, reason);
        QObject::connect(voice, &SettingsPickerRowWithLabels::selectionChosen, voice, [s](const QString &code) {
            s->setAgentTTSEngine(code);
            s->save();
        });
        add(spoken, voice);
        add(spoken,
            explanation(QStringLiteral("A voice that cannot run here leaves the answers to the system voice."),
                        spoken));
        add(body, section(QStringLiteral("Spoken Answers"), spoken));
    }

    QWidget *translation = column(nullptr, 16);
    auto *toggle = boundRow(QStringLiteral("Translation"), QStringLiteral("Translate transcribed text"),
                            vm->translationEnabled(), translation, [vm](bool on) {
                                vm->preferences().setTranslationEnabled(on);
                                vm->savePreferences();
                            });
    add(translation, toggle);
    QList<SettingsPickerRowWithLabels::Option> targets;
    for (const LanguageRow &row : translationLanguages())
        targets.append({row.first, row.second});
    auto *target = new SettingsPickerRowWithLabels(QStringLiteral("Translate to"), targets,
                                                   vm->selectedTranslationLanguage(), translation);
    target->setObjectName(QStringLiteral("settings-translate-to"));
    QObject::connect(target, &SettingsPickerRowWithLabels::selectionChosen, target, [vm](const QString &code) {
        vm->preferences().setSelectedTranslationLanguage(code);
        vm->savePreferences();
    });
    target->setVisible(vm->translationEnabled());
    add(translation, target);
    QObject::connect(vm, &ContentViewModel::translationEnabledChanged, target, [vm, target, toggle] {
        toggle->setOn(vm->translationEnabled());
        target->setSelection(vm->selectedTranslationLanguage());
        target->setVisible(vm->translationEnabled());
    });
    add(body, section(QStringLiteral("Translation"), translation));
    if (c.makeOpenRouterSection)
        if (QWidget *openRouter = c.makeOpenRouterSection())
            add(body, openRouter);
    return body;
}

QWidget *pastePane(const SettingsPageContext &c, QWidget *body)
{
    AppSettings *s = c.settings;
    QWidget *rows = column(nullptr, 16);
    add(rows,
        boundRow(QStringLiteral("Paste dictation into last focused input"),
                 QStringLiteral("Remember your last text field across windows and displays. When off, paste "
                                "into the active app."),
                 s->pasteToLastInput(), rows, [s](bool on) { s->setPasteToLastInput(on); }));
    add(rows,
        boundRow(QStringLiteral("Space after a sentence end"),
                 QStringLiteral("When the cursor sits right after . ! or ?, start the dictation with a space."),
                 s->spaceAfterSentenceEnd(), rows, [s](bool on) { s->setSpaceAfterSentenceEnd(on); }));
    add(body, section(QStringLiteral("Paste"), rows));
    add(body, slotSection(c, SettingsSlot::Clipboard, QStringLiteral("Clipboard")));
    return body;
}

QWidget *generalPane(const SettingsPageContext &c, QWidget *body)
{
    ContentViewModel *vm = c.viewModel;
    UserDefaults *defaults = c.defaults;

    // Bar and notifications: the three designs.
    QWidget *bar = column(nullptr, 16);
    auto *designRow = new QWidget(bar);
    auto *design = new QHBoxLayout(designRow);
    design->setContentsMargins(0, 4, 0, 4);
    design->setSpacing(8);
    auto *designText = new QVBoxLayout;
    designText->setSpacing(3);
    auto *designLabel = new QLabel(QStringLiteral("Design"), designRow);
    designLabel->setTextFormat(Qt::PlainText);
    designText->addWidget(designLabel);
    designText->addWidget(explanation(QStringLiteral("Where a take and Vantorix’s notifications show."), designRow));
    design->addLayout(designText, 1);
    auto *styles = new BarStyleChoice(*defaults, designRow);
    design->addWidget(styles);
    QObject::connect(styles, &BarStyleChoice::placementChosen, styles, [&c](const QString &placement) {
        if (c.barPlacementChosen)
            c.barPlacementChosen(placement);
    });
    add(bar, designRow);
    add(bar,
        explanation(QStringLiteral("Island: both grow out of the top of the screen; on this computer it shows as "
                                   "Floating. Floating: the bar at the bottom, notifications at the top right. "
                                   "Glow: a soft blue light round the edge of the screen, and no bar."),
                    bar));
    add(body, section(QStringLiteral("Bar and notifications"), bar));

    QWidget *general = column(nullptr, 16);
    // The switch shows whether the autostart entry is there now, whoever changed it.
    if (c.startsAtLogin && c.startsAtLogin() != vm->autoStartEnabled())
        vm->setLaunchAtLogin(c.startsAtLogin());
    auto *login = boundRow(QStringLiteral("Start at login"),
                           QStringLiteral("Open Vantorix when you log in to this computer, so the dictation keys work "
                                          "right away."),
                           vm->autoStartEnabled(), general, [vm](bool on) { vm->setLaunchAtLogin(on); });
    login->setObjectName(QStringLiteral("settings-start-at-login"));
    QObject::connect(vm, &ContentViewModel::autoStartEnabledChanged, login,
                     [vm, login] { login->setOn(vm->autoStartEnabled()); });
    add(general, login);
    auto *filler = boundRow(QStringLiteral("Filler words"),
                            QStringLiteral("Keep um, uh and mm in dictation. Off "
                                           "removes them."),
                            vm->keepFillerWords(), general,
                            [vm](bool on) { vm->preferences().setKeepFillerWords(on); });
    add(general, filler);
    auto *chat = boundRow(QStringLiteral("Chat keys"),
                          QStringLiteral("Hold the chat keys to ask Vantorix a question. Off, the keys do nothing."),
                          vm->chatModeEnabled(), general, [vm](bool on) {
                              vm->preferences().setChatModeEnabled(on);
                              vm->savePreferences();
                          });
    add(general, chat);
    add(body, section(QStringLiteral("General"), general));

    add(body, supplied(c.makeAudioQualitySection, QStringLiteral("Audio quality")));
    add(body, slotSection(c, SettingsSlot::OnDeviceModel, QStringLiteral("On-device model")));
    if (c.slots && c.slots->has(SettingsSlot::Capture))
        add(body, slotSection(c, SettingsSlot::Capture, QStringLiteral("Screen context")));

    QWidget *actions = column(nullptr, 12);
    add(actions,
        actionButton(QStringLiteral("Check for Updates"), QStringLiteral("check-for-updates"), c.checkForUpdates,
                     actions));
    add(actions,
        actionButton(QStringLiteral("Restart"), QStringLiteral("settings-restart"), c.restartApplication, actions));
    add(actions,
        actionButton(QStringLiteral("Reset Onboarding"), QStringLiteral("settings-reset-onboarding"), c.resetOnboarding,
                     actions));
    auto *quit = actionButton(QStringLiteral("Quit"), QStringLiteral("settings-quit"), c.quit, actions);
    QPalette red = quit->palette();
    red.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
    quit->setPalette(red);
    add(actions, quit);
    add(body, section(QStringLiteral("Application"), actions));

    // Diagnostics.
    auto *verbose = boundRow(
        QStringLiteral("Verbose logging"),
        QStringLiteral("Write detailed logs to the log file for troubleshooting. Off by default — "
                       "turn on only when reproducing a bug, since logs may include transcript "
                       "text and device identifiers."),
        settings::read(*defaults, foundationsettings::kVerboseLogging), nullptr,
        [defaults](bool on) { settings::write(*defaults, foundationsettings::kVerboseLogging, on); });
    verbose->setObjectName(QStringLiteral("settings-verbose-logging"));
    add(body, section(QStringLiteral("Diagnostics"), verbose));

    auto *about = new QWidget;
    auto *aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 0, 0, 0);
    auto *versionTitle = new QLabel(QStringLiteral("Version"), about);
    versionTitle->setTextFormat(Qt::PlainText);
    versionTitle->setForegroundRole(QPalette::PlaceholderText);
    aboutRow->addWidget(versionTitle);
    aboutRow->addStretch(1);
    auto *version = new QLabel(c.versionString ? c.versionString() : QString(), about);
    version->setTextFormat(Qt::PlainText);
    aboutRow->addWidget(version);
    add(body, section(QStringLiteral("About"), about));
    return body;
}

QWidget *accountPane(const SettingsPageContext &c, SettingsPage &page, QWidget *body)
{
    const QString email = c.viewModel->userEmail();
    QWidget *account = column(nullptr, 14);
    auto *who = new QWidget(account);
    auto *whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("Signed in as"), who);
    label->setTextFormat(Qt::PlainText);
    label->setForegroundRole(QPalette::PlaceholderText);
    whoRow->addWidget(label);
    whoRow->addStretch(1);
    auto *address = new QLabel(email, who);
    address->setObjectName(QStringLiteral("settings-account-email"));
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    whoRow->addWidget(address);
    add(account, who);

    auto *buttons = new QWidget(account);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(10);
    const SettingsPageContext *ctx = &c;
    auto openPath = [ctx](const QString &path) {
        const QUrl page = accountweblinks::page(ctx->webSite, path);
        if (ctx->openAccountPage && page.isValid())
            ctx->openAccountPage(page);
        else if (ctx->opener)
            openExternalLink(*ctx->opener, page.toString());
    };
    auto *edit = new QPushButton(QStringLiteral("Edit Profile"), buttons);
    edit->setObjectName(QStringLiteral("settings-edit-profile"));
    QObject::connect(edit, &QPushButton::clicked, edit, [openPath] { openPath(accountweblinks::kDashboardPath); });
    auto *billing = new QPushButton(QStringLiteral("Billing"), buttons);
    billing->setObjectName(QStringLiteral("settings-billing"));
    QObject::connect(billing, &QPushButton::clicked, billing, [openPath] { openPath(accountweblinks::kBillingPath); });
    auto *logOut = new QPushButton(QStringLiteral("Log Out"), buttons);
    logOut->setObjectName(QStringLiteral("settings-log-out"));
    QPalette red = logOut->palette();
    red.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
    logOut->setPalette(red);
    QObject::connect(logOut, &QPushButton::clicked, logOut, [ctx] {
        if (ctx->signOut)
            ctx->signOut();
    });
    buttonRow->addWidget(edit);
    buttonRow->addWidget(billing);
    buttonRow->addStretch(1);
    buttonRow->addWidget(logOut);
    add(account, buttons);
    add(body, section(QStringLiteral("Account"), account));

    if (!email.isEmpty()) {
        AccountDeletionModel::Actions actions;
        actions.deleteAccount = c.deleteAccount;
        actions.removeLocalRecordings = c.removeLocalRecordings;
        actions.signOut = c.signOut;
        auto *model = new AccountDeletionModel(email, std::move(actions));
        auto *deletion = new AccountDeletionSection(model, c.plan, accountweblinks::siteHost(c.webSite), openPath);
        deletion->setObjectName(QStringLiteral("settings-account-deletion"));
        page.addEscapeHandler(deletion, [model] { return model->escape(); });
        add(body, deletion);
    }
    return body;
}

QWidget *developerPane(const SettingsPageContext &c, QWidget *body)
{
    UserDefaults *defaults = c.defaults;
    QWidget *pages = column(nullptr, 16);
    add(pages,
        explanation(QStringLiteral("Pages that are not in the sidebar. A page switched on here shows under "
                                   "More."),
                    pages));
    auto pageSwitch = [defaults, pages](const QString &title, const QString &subtitle, const settings::Key<bool> &key) {
        auto *row = boundRow(title, subtitle, settings::read(*defaults, key), pages,
                             [defaults, &key](bool on) { settings::write(*defaults, key, on); });
        row->setObjectName(QStringLiteral("settings-dev-") + key.name.section(QLatin1Char('.'), -1));
        add(pages, row);
    };
    using namespace settingspagessettings;
    pageSwitch(QStringLiteral("Record"),
               QStringLiteral("Record by clicking, without holding the keys, then copy or paste the words."),
               kShowRecord);
    if (staffaccount::isStaffAccountEmail(c.viewModel->userEmail(), settings::read(*defaults, kStaffAccountEmail)))
        pageSwitch(QStringLiteral("Contacts"), QStringLiteral("The people Vantorix can call or message for you."),
                   kShowContacts);
    pageSwitch(QStringLiteral("Chat"),
               QStringLiteral("Type to Vantorix in the main window, and Chat Hub in the tray menu."), kShowChat);
    pageSwitch(QStringLiteral("Lists"), QStringLiteral("Lists you fill by voice."), kShowLists);
    pageSwitch(QStringLiteral("Reader"),
               QStringLiteral("Open a PDF and have it read aloud. Read aloud of a selection is in Settings › Read "
                              "aloud."),
               kShowReader);
    add(body, section(QStringLiteral("Pages"), pages));
    auto *sidebar = boundRow(QStringLiteral("Workspace switcher"),
                             QStringLiteral("Show the Transcribe, Agents and Workflows switcher at the top of the "
                                            "sidebar."),
                             settings::read(*defaults, kShowWorkspaceSwitcher), nullptr,
                             [defaults](bool on) { settings::write(*defaults, kShowWorkspaceSwitcher, on); });
    sidebar->setObjectName(QStringLiteral("settings-dev-showWorkspaceSwitcher"));
    add(body, section(QStringLiteral("Sidebar"), sidebar));
    return body;
}

} // namespace

QWidget *makePaneBody(SettingsPane pane, const SettingsPageContext &c, SettingsPage &page)
{
    QWidget *body = column(nullptr, 32);
    body->setObjectName(QStringLiteral("settings-pane-") + settingspane::rawValue(pane));
    switch (pane) {
    case SettingsPane::Shortcuts:
        return shortcutsPane(c, body);
    case SettingsPane::Language:
        return languagePane(c, body);
    case SettingsPane::Paste:
        return pastePane(c, body);
    case SettingsPane::ReadAloud:
        add(body, slotSection(c, SettingsSlot::ReadAloud, QStringLiteral("Read aloud")));
        return body;
    case SettingsPane::Meetings:
        add(body, slotSection(c, SettingsSlot::Meetings, QStringLiteral("Meetings")));
        return body;
    case SettingsPane::Permissions:
        add(body, supplied(c.makePermissionsSection, QStringLiteral("Permissions")));
        return body;
    case SettingsPane::General:
        return generalPane(c, body);
    case SettingsPane::Account:
        return accountPane(c, page, body);
    case SettingsPane::Developer:
        return developerPane(c, body);
    }
    return body;
}

} // namespace settingspanes
