#pragma once
// The account's windows in the application with a GUI, over an AccountShell:
// the desktop window, the compact sign-in panel (at most one; it closes once
// the view model reports a signed-in e-mail), the microphone permission
// prompt, the permission help panel, and the question asked before an
// unsolicited sign-in link switches the account.
//
// Needs a QApplication. The window manager of the floating bar opens the
// sign-in panel through showCompactSignIn(), the shell through
// showSignInPrompt() and showDesktopWindow().

#include "account/views/ConnectConfirmPrompt.h"
#include "account/views/SignInPanel.h"
#include "api/SignInRecords.h"
#include "app/SettingsWiring.h"
#include "desktop/ShortcutSuggestion.h"

#include "platform/NotificationName.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppTimeTracker;
class DictationContacts;
class DictationPasteController;
class AvatarImageCache;
class DesktopNavigation;
class DesktopWindow;
class EmployeeChatStore;
class EmployeeTextChat;
class MicrophonePermissionPrompt;
class QWidget;
class VoiceHotkeyStore;

class FeatureList;

namespace wiring {

class AccountShell;

class AccountWindows : public QObject {
    Q_OBJECT
public:
    // Posted when the accessibility prompt closed with typing into other
    // applications allowed (nothing hears it yet).
    static inline const notifications::Name<> kUpdateAccessibilityStatus{QStringLiteral("UpdateAccessibilityStatus")};

    struct Options {
        bool reduceMotion = false;
        // The dictation shortcut's keycap labels (none: the try step shows none).
        std::function<QStringList()> keycapLabels;
        // The dictation shortcut editor for the try step (none: not available).
        std::function<QWidget *(std::function<void()> onDone)> makeShortcutEditor;
        // What the settings page reaches of the tray application.
        SettingsPageActions settingsPage;
        // The push-to-talk shortcuts the desktop window's sidebar shows (none: as stored).
        VoiceHotkeyStore *hotkeys = nullptr;
        // The clipboard usage tracker's shortcut suggestions for the dictionary
        // (none: not available), and hiding texts or suggestions for good.
        std::function<QList<ShortcutSuggestion>(const QList<DictionaryPhrase> &excluding, int limit)>
            clipboardSuggestions;
        std::function<void(const QStringList &idsOrTexts)> hideClipboardSuggestions;
        // The AI employees the sidebar and the AI Employee page show (none: no employees).
        EmployeeChatStore *employees = nullptr;
        // Typed messages to the employees and their avatars (none: the
        // employee's conversation is not available).
        EmployeeTextChat *employeeChat = nullptr;
        AvatarImageCache *employeeAvatars = nullptr;
        // The program's navigation, which the window's shell attaches to (none:
        // the window opens pages by its own controls only).
        DesktopNavigation *navigation = nullptr;
        // The time tracker the analytics page's time card switches (none: the
        // card's switches reach the service only).
        AppTimeTracker *timeTracker = nullptr;
        // The program's features: a page whose model a feature owns is made
        // over it (none: such pages are not available).
        const FeatureList *features = nullptr;
        // The dictation's contacts: a contact card's tap places the call
        // through them (none: a tap is not available).
        DictationContacts *contacts = nullptr;
        // Types a text into the field the user was last in (none: the record page's paste is not available).
        DictationPasteController *pasteController = nullptr;
    };

    explicit AccountWindows(AccountShell &account, QObject *parent = nullptr);
    AccountWindows(AccountShell &account, Options options, QObject *parent = nullptr);
    ~AccountWindows() override;

    DesktopWindow &desktopWindow();
    void showDesktopWindow();
    bool isDesktopWindowVisible() const;

    // The floating sign-in panel; asked again while one is open (and not
    // closing), that one comes forward and keeps its first headline.
    void showCompactSignIn(const QString &message, std::function<void(const VantorixConnectSession &)> onSignedIn);
    // The desktop window when it is on screen, else the panel with the headline for the context.
    void showSignInPrompt(const std::optional<QString> &context);
    SignInPanel *signInPanel() const { return m_panel; }

    MicrophonePermissionPrompt &microphonePrompt() { return *m_microphone; }
    // The accessibility prompt's window, when one is open; closing it
    // announces kUpdateAccessibilityStatus while typing into other
    // applications is allowed. Any thread.
    QPointer<QWidget> accessibilityPermissionWindow;
    void closeAccessibilityPermissionWindow();
    ConnectConfirmPrompt *connectPrompt() const { return m_confirm; }

private:
    void closePanelWhenSignedIn();

    AccountShell &m_account;
    Options m_options;
    std::unique_ptr<DesktopWindow> m_desktop;
    QPointer<SignInPanel> m_panel;
    QMetaObject::Connection m_panelWatch;
    std::unique_ptr<MicrophonePermissionPrompt> m_microphone;
    QPointer<ConnectConfirmPrompt> m_confirm;
};

} // namespace wiring
