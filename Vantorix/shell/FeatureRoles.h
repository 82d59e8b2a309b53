#pragma once
// The actions the shell offers (status menu, popover, notices, the updater's
// menu entry) on behalf of features. A feature in the program's list that
// offers one implements its role; the delegate finds it there
// (FeatureList::find). An action whose feature is not in the list is
// "not available".

#include <QCoroTask>

#include <QString>
#include <functional>
#include <optional>

class QObject;

struct VantorixConnectSession;

namespace shellroles {

// Voice command mode (the status menu's switch).
class CommandMode {
public:
    virtual ~CommandMode() = default;
    virtual bool isCommandModeActive() const = 0;
    virtual void startCommandMode() = 0;
    virtual void stopCommandMode(const QString &reason) = 0;
};

// The voice agent (the status menu's switch turns a running one off).
class Agent {
public:
    virtual ~Agent() = default;
    virtual bool isAgentActive() const = 0;
    virtual void deactivateAgent() = 0;
};

// The clipboard feature's panels.
class ClipboardPanels {
public:
    virtual ~ClipboardPanels() = default;
    // "showPanel", "showAIPanel", "closePanels", "hidePanel", "paste"; true
    // when it could not act.
    virtual bool clipboardOperation(const QString &operation) = 0;
};

// The quick actions panel.
class ActionsPanel {
public:
    virtual ~ActionsPanel() = default;
    virtual void showActionsPanel() = 0;
};

// A check for updates the user asked for.
class UpdateCheck {
public:
    virtual ~UpdateCheck() = default;
    // `tell` gets the sentence to show when the check has one.
    virtual void checkForUpdates(std::function<void(const QString &sentence)> tell) = 0;
};

// The user's account: the stored session, the plan, sign-in.
class Account {
public:
    virtual ~Account() = default;
    // Checks the stored session with the service; `done` is called once it answered.
    virtual void verifyExistingSession(std::function<void()> done) = 0;
    // Gives `then` the stored access token: at once when its first read (on
    // a worker at start-up) is over, else on context's thread once it is; the
    // GUI thread never waits for the keyring.
    virtual void whenTokenRead(QObject *context, std::function<void(const std::optional<QString> &)> then) = 0;
    virtual void refreshPlan() = 0;
    virtual void handleSignedIn(const VantorixConnectSession &session, const QString &email) = 0;
};

// The selected text of the focused field of another application, when
// Accessibility allows and the field is not a password field.
class FocusedSelection {
public:
    virtual ~FocusedSelection() = default;
    virtual QCoro::Task<std::optional<QString>> selectedText() = 0;
};

} // namespace shellroles
