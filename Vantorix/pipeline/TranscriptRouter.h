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

    // Command mode as the voice commands offer it: while it runs it takes
    // every transcript (an empty one too) and every partial one; "command
    // mode" said in a take starts it.
    class CommandModeInput {
    public:
        virtual ~CommandModeInput() = default;
        virtual bool isRunning() const = 0;
        virtual void handleTranscript(const QString &text) = 0;
        virtual void handlePartial(const QString &text) = 0;
        virtual void start() = 0;
    };
    // The intent router: whether it can classify, its cheap first look at a
    // text, the route of a text and its guess from a partial one.
    class IntentRouterInput {
    public:
        virtual ~IntentRouterInput() = default;
        virtual bool isAvailable() const = 0;
        virtual bool passesPrefilter(const QString &text) const = 0;
        virtual void route(const QString &text) = 0;
        virtual void speculate(const QString &partial) = 0;
    };
    // The voice agent: while its mode runs it takes every transcript; the
    // trigger phrase ("agent, …") opens it with the rest as the question.
    class AgentInput {
    public:
        virtual ~AgentInput() = default;
        virtual bool isRunning() const = 0;
        virtual void handleUtterance(const QString &text) = 0;
        virtual void activate(const QString &question) = 0;
    };
    // The roles of other subsystems (not owned; each outlives the router);
    // none is "not available" and its steps let the text go on.
    struct Roles {
        CommandModeInput *commandMode = nullptr;
        IntentRouterInput *intentRouter = nullptr;
        AgentInput *agent = nullptr;
    };

    // Single questions and actions of other subsystems; an unset one counts as "not available".
    struct Hooks {
        // The Dictionary page's spoken action, if the text is one.
        std::function<std::optional<int>(const QString &)> dictionaryTriggerAction;
        std::function<void(int)> handleDictionaryTrigger;
        std::function<void(const QString &, AIAppVoiceTrigger::Target, std::function<void(Outcome)>)> sendToApp;
        std::function<std::optional<VoiceCommandMatch>(const QString &)> matchVoiceCommand;
        // Runs a matched shortcut with the whole transcript; the outcome's
        // message is shown (none: nothing to show).
        std::function<void(const VoiceCommand &, const QString &, std::function<void(Outcome)>)> executeVoiceCommand;
        // The slash rule, then lower-cased domains.
        std::function<QString(const QString &)> applyTextRules;
    };

    TranscriptRouter(ContentViewModel &viewModel, InsertionTarget &insertion, Roles roles, Hooks hooks,
                     UserDefaults *defaults = nullptr, QObject *parent = nullptr);

    // The names of the roles and hooks no service is connected to: their
    // steps are not available and the text goes on to the next step.
    QStringList unsetHooks() const;
    // The roles and hooks, for the subsystems that connect theirs once the
    // router exists (the agent attaches itself).
    Roles &roles() { return m_roles; }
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
    Roles m_roles;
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
