#pragma once
// The application delegate: owns the long-lived controllers of the tray
// application, creates and wires them at launch in one fixed order, takes
// them down at termination in two stages (the visible parts, then the
// background services, each once), restarts, and answers the status item, the
// toasts, the limit notices and the shell actions.
//
// The desktop pieces and the dictation pipeline come in as roles
// (shell/ShellRoles.h), the other subsystems as the program's list of
// features (shell/FeatureList.h), which start and stop at their named steps
// around the delegate's own; a step or action of a feature the program does
// not have is logged as "not available", so every step of launch and quit is
// visible in the verbose log. Main thread only.

#include "shell/FeatureList.h"
#include "shell/ShellRoles.h"
#include "shell/StatusMenuActions.h"

#include "desktop/Navigation.h"
#include "pages/DictionaryRequest.h"
#include "pipeline/DictationFeedback.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AppSettings;
class ContentViewModel;
class NotificationCenter;
class UpdaterDelegate;
class UserDefaults;
class Scheduler;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Roles {
        shellroles::StatusItem *statusItem = nullptr;
        shellroles::Popover *popover = nullptr;
        shellroles::OutsideClickMonitor *outsideClicks = nullptr;
        shellroles::FloatingBar *floatingBar = nullptr;
        shellroles::NotificationCards *cards = nullptr;
        shellroles::WindowManager *windowManager = nullptr;
        shellroles::Hotkeys *hotkeys = nullptr;
        shellroles::Dictation *dictation = nullptr;
        // Opens the desktop window's pages (the settings, the upgrade page, the dictionary).
        Navigation *navigation = nullptr;
    };

    struct Environment {
        UserDefaults *defaults = nullptr; // required
        AppSettings *settings = nullptr; // the user's choices (the status menu's agent switch)
        NotificationCenter *notifications = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        UpdaterDelegate *updater = nullptr;
        std::function<void()> terminate; // asks the application to quit
        std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
        QString executable;
        qint64 pid = 0;
        // The options of this run that a restart keeps (--headless, --local-server …).
        QStringList runArguments;
    };

    AppDelegate(Roles roles, FeatureList features, Environment environment, QObject *parent = nullptr);
    ~AppDelegate() override;

    // ---- lifecycle -----------------------------------------------------------
    void applicationDidFinishLaunching();
    bool applicationShouldTerminate();
    void applicationWillTerminate();
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }
    bool applicationShouldHandleReopen();
    void prepareForTermination();
    void cleanupEventMonitors();
    void restartApp();
    bool isInitialized() const { return m_isInitialized; }
    bool isTerminating() const { return m_isTerminating; }

    // ---- status item and popover -----------------------------------------------
    enum class Click { Left, Right };
    void togglePopover(Click click);
    void showPopover();
    void closePopover();
    void closePopoverOnOutsideClick();
    void popoverDidClose();
    void showStatusMenu();
    void setStatusItemBadge(bool on);
    bool badgeOn() const { return m_badgeOn; }
    bool hasStatusItem() const;

    // ---- toasts, limit notices, sign-in prompt ----------------------------------
    void updateToastCard();
    void handleUpgradeNotice(const UpgradePrompt &prompt);
    void showSignInPrompt(const std::optional<QString> &context);
    std::optional<QString> toastNotificationID() const { return m_toastNotificationID; }
    // The card's text: the toast without its leading signs.
    static QString toastCardText(const QString &message);

    // ---- shell actions -----------------------------------------------------------
    StatusMenuActions statusMenuActions();
    void showPopoverFromMenu();
    void toggleAgentFromMenu();
    void checkForUpdates();
    void showFloatingBar();
    void openPermissionsSettings();
    void openDesktopWindow();
    // The desktop window on its upgrade page (the island's and the bar's upgrade requests).
    void openUpgradePage();
    // The microphone prompt (a take started without microphone access).
    void showMicrophonePermissionPrompt();
    // The Dictionary page, prefilled from the selection when adding.
    using DictionaryAction = DictionaryRequest::Action;
    void openDictionaryPage(DictionaryAction action);
    // The clipboard feature's panels ("showPanel", "showAIPanel", "closePanels",
    // "hidePanel", "paste"); true when it could not act (no clipboard feature).
    bool clipboardOperation(const QString &operation);
    void showSettings(); // Ctrl+,

    // ---- the updater's two questions ----------------------------------------------
    bool updaterIsRecording() const;
    bool updaterIsBusy() const;

    ContentViewModel *viewModel() const;
    const FeatureList &features() const { return m_features; }

Q_SIGNALS:
    void initialized();

private:
    void step(const QString &name, bool available, const std::function<void()> &run);
    void later(qint64 ms, std::function<void()> fn);
    void installUpdaterQuestions();
    void checkSessionThenContinue();

    Roles m_roles;
    FeatureList m_features;
    Environment m_env;
    std::unique_ptr<shellroles::NoStatusItem> m_noStatusItem;
    std::unique_ptr<shellroles::NoPopover> m_noPopover;
    std::unique_ptr<shellroles::NoOutsideClickMonitor> m_noMonitor;
    std::unique_ptr<shellroles::NoFloatingBar> m_noBar;
    std::unique_ptr<shellroles::NoNotificationCards> m_noCards;
    std::unique_ptr<shellroles::NoWindowManager> m_noWindows;
    std::unique_ptr<shellroles::NoHotkeys> m_noHotkeys;
    std::unique_ptr<shellroles::NoDictation> m_noDictation;
    std::unique_ptr<shellroles::NoNavigation> m_noNavigation;

    std::optional<QString> m_toastNotificationID;
    bool m_isInitialized = false;
    bool m_isTerminating = false;
    bool m_cleanedUp = false;
    bool m_badgeOn = false;
    bool m_monitorRunning = false;
    bool m_statusItemCreated = false;
    bool m_hotkeysStarted = false;
    bool m_floatingBarCreated = false;
    QList<QMetaObject::Connection> m_observers;
};
