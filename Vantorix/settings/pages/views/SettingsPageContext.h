#pragma once
// What the settings page works with: the shared objects its panes edit, the
// sections other subsystems supply, and the actions that reach the window and
// the application. The composition root fills it; an empty action or a null
// object leaves its control out (or, for a section slot, "Not available yet.").

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

#include <QCoroTask>

class AppSettings;
class ContentViewModel;
class PlanStore;
class SettingsSectionSlots;
class UrlOpener;
class UserDefaults;
class QWidget;

struct SettingsPageContext {
    UserDefaults *defaults = nullptr; // required
    ContentViewModel *viewModel = nullptr; // required
    AppSettings *settings = nullptr; // required
    PlanStore *plan = nullptr;
    UrlOpener *opener = nullptr;
    // Opens one of the account's web pages and tells the user when no
    // browser took it (none: through `opener`).
    std::function<void(const QUrl &)> openAccountPage;
    QString webSite; // "https://host" of the account's web pages
    const SettingsSectionSlots *slots = nullptr;

    // Sections this subsystem does not own, made when their pane is shown.
    std::function<QWidget *()> makeShortcutsSection;
    std::function<QWidget *()> makePermissionsSection;
    std::function<QWidget *()> makeModelPicker;
    std::function<QWidget *()> makeOpenRouterSection;
    std::function<QWidget *()> makeAudioQualitySection;

    // The folder whose executable files are the user's shortcuts, shown on
    // the shortcuts pane with a button that opens it (made first when
    // missing); false when it could not be opened. Empty: no such section.
    QString shortcutScriptsFolder;
    std::function<bool()> openShortcutScriptsFolder;

    // The system's preferred languages and keyboard languages, as tags.
    std::function<QStringList()> systemLanguageTags;
    // Whether an on-device engine (by its stored code) can transcribe on this
    // machine; the others are greyed out. Unset: the service alone is usable.
    std::function<bool(const QString &code)> isEngineUsable;
    // Why an on-device engine cannot run on this computer; empty when it can.
    std::function<QString(const QString &code)> engineUnavailableReason;
    // The voices spoken answers can be read with (stored code, shown name), in
    // the order the row lists them, and why one cannot run here (empty when
    // it can). No voices: the row is left out.
    std::function<QList<QPair<QString, QString>>()> voices;
    std::function<QString(const QString &code)> voiceUnavailableReason;
    // Whether the autostart entry is there now (read when the General pane appears).
    std::function<bool()> startsAtLogin;
    // Sends the account's deletion; true when the service kept the sign-in.
    std::function<QCoro::Task<bool>(QString)> deleteAccount;
    std::function<void()> removeLocalRecordings;
    // After a bar design is stored: the bar follows and shows itself.
    std::function<void(const QString &placement)> barPlacementChosen;

    std::function<void()> onClose;
    std::function<void()> signOut;
    std::function<void()> resetOnboarding;
    std::function<void()> restartApplication;
    std::function<void()> checkForUpdates;
    std::function<void()> quit;
    std::function<QString()> versionString;
};
