#pragma once
// Decides what a finished transcript is: command mode input, a Dictionary
// page command, the start of command mode, agent input, a prompt for another
// AI application, an agent question, a voice shortcut, a command for the
// intent router, or dictation to insert. The first step that applies takes it.

#include "pipeline/InsertionTarget.h"

#include "foundation/VoiceCommand.h"
#include "voicecommands/core/AIAppVoiceTrigger.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ContentViewModel;
class UserDefaults;

class TranscriptRouter : public QObject {
    Q_OBJECT
public:
    struct VoiceCommandMatch {
        VoiceCommand command;
        QString argument;
    };
    struct Outcome {
        bool succeeded = false;
        std::optional<QString> message;
    };

    // Services of other subsystems; an unset one counts as "not available".
    struct Hooks {
        std::function<bool()> commandModeRunning;
        std::function<void(const QString &)> commandModeHandleTranscript;
        std::function<void(const QString &)> commandModeHandlePartial;
        std::function<void()> startCommandMode;
        // The Dictionary page's spoken action, if the text is one.
        std::function<std::optional<int>(const QString &)> dictionaryTriggerAction;
        std::function<void(int)> handleDictionaryTrigger;
        std::function<bool()> routingAvailable;
        std::function<bool(const QString &)> passesPrefilter;
        std::function<void(const QString &)> routeWithIntentRouter;
        std::function<void(const QString &)> speculateRoute;
        std::function<bool()> agentRunning;
        std::function<void(const QString &)> agentHandleUtterance;
        std::function<void(const QString &)> activateAgent;
        std::function<void(const QString &, AIAppVoiceTrigger::Target, std::function<void(Outcome)>)> sendToApp;
        std::function<std::optional<VoiceCommandMatch>(const QString &)> matchVoiceCommand;
        // Runs a matched shortcut with the whole transcript; the outcome's
        // message is shown (none: nothing to show).
        std::function<void(const VoiceCommand &, const QString &, std::function<void(Outcome)>)> executeVoiceCommand;
        // The slash rule, then lower-cased domains.
        std::function<QString(const QString &)> applyTextRules;
    };

    TranscriptRouter(ContentViewModel &viewModel, InsertionTarget &insertion, Hooks hooks,
                     UserDefaults *defaults = nullptr, QObject *parent = nullptr);

    // The names of the hooks no service is connected to: their steps are not
    // available and the text goes on to the next step.
    QStringList unsetHooks() const;
    // The hooks, for the subsystems that connect theirs once the router exists.
    Hooks &hooks() { return m_hooks; }

    void handleTranscriptionComplete(const QString &text);
    void handlePartialTranscript(const QString &text);
    void routeThroughIntentRouter(const QString &text);

    // The phrase with each word's first letter upper-cased and the rest lower.
    static QString capitalizedWords(const QString &phrase);

private:
    void later(std::function<void()> fn);
    bool trySendTo(const QString &text);
    bool tryVoiceCommand(const QString &text);

    ContentViewModel &m_vm;
    InsertionTarget &m_insertion;
    Hooks m_hooks;
    UserDefaults *m_defaults;
};

class NotificationCenter;

// Connects the view model's hooks to the router and the shell at launch:
// finished and partial transcripts to the router, an idle capture to the
// deferred pastes, and the end of the session (VantorixSessionManager) to the
// view model.
void connectDictationShell(ContentViewModel &viewModel, TranscriptRouter &router, NotificationCenter &notifications,
                           std::function<void()> drainDeferredPastes);
