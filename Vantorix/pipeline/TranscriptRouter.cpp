#include "pipeline/TranscriptRouter.h"

#include "pipeline/ContentViewModel.h"

#include "agent/core/AgentTrigger.h"
#include "foundation/Color.h"
#include "foundation/FileLog.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QPointer>

using AIAppVoiceTrigger::Target;

namespace {
const QColor kBlue(0, 122, 255);

QColor colorOr(const QString &hex)
{
    return colorFromHex(hex).value_or(kBlue);
}
}

TranscriptRouter::TranscriptRouter(ContentViewModel &viewModel, InsertionTarget &insertion, Roles roles, Hooks hooks,
                                   UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_vm(viewModel), m_insertion(insertion), m_roles(roles), m_hooks(std::move(hooks)),
      m_defaults(defaults ? defaults : &viewModel.settings())
{}

QStringList TranscriptRouter::unsetHooks() const
{
    QStringList unset;
    auto check = [&unset](const auto &hook, const char *name) {
        if (!hook)
            unset << QString::fromLatin1(name);
    };
    check(m_roles.commandMode, "commandMode");
    check(m_roles.intentRouter, "intentRouter");
    check(m_roles.agent, "agent");
    check(m_hooks.dictionaryTriggerAction, "dictionaryTriggerAction");
    check(m_hooks.handleDictionaryTrigger, "handleDictionaryTrigger");
    check(m_hooks.sendToApp, "sendToApp");
    check(m_hooks.matchVoiceCommand, "matchVoiceCommand");
    check(m_hooks.executeVoiceCommand, "executeVoiceCommand");
    check(m_hooks.applyTextRules, "applyTextRules");
    return unset;
}

QString TranscriptRouter::capitalizedWords(const QString &phrase)
{
    QString out = phrase.toLower();
    bool start = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isSpace()) {
            start = true;
        } else if (start) {
            out[i] = out.at(i).toUpper();
            start = false;
        }
    }
    return out;
}

void TranscriptRouter::later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TranscriptRouter::handleTranscriptionComplete(const QString &text)
{
    const RecordingMode mode = m_vm.take().currentRecordingMode;
    const bool transcription = mode == RecordingMode::Transcription;
    const bool voiceToChat = m_vm.take().isVoiceToChat;
    // The transcript itself goes to the log only under the verbose switch.
    verboseLog(
        QStringLiteral("[TranscriptRouter] onTranscriptionComplete called with text: '%1', mode: %2, isVoiceToChat: %3")
            .arg(text, recordingModeName(mode), voiceToChat ? "true" : "false"));
    CommandModeInput *commandMode = m_roles.commandMode;
    if (text.isEmpty()) {
        // Command mode waits for every utterance's end, an empty one too.
        if (commandMode && commandMode->isRunning()) {
            later([commandMode] { commandMode->handleTranscript(QString()); });
            return;
        }
        verboseLog(QStringLiteral("[TranscriptRouter] Empty transcription, skipping"));
        return;
    }
    // A step whose service is not connected is not available: the text goes on.
    if (commandMode && commandMode->isRunning()) {
        verboseLog(QStringLiteral("[TranscriptRouter] Command mode active — routing transcription"));
        later([commandMode, text] { commandMode->handleTranscript(text); });
        return;
    }
    if (transcription && m_hooks.dictionaryTriggerAction && m_hooks.handleDictionaryTrigger) {
        if (const auto action = m_hooks.dictionaryTriggerAction(text)) {
            verboseLog(QStringLiteral("[TranscriptRouter] Dictionary voice trigger matched: '%1'").arg(text));
            later([h = m_hooks.handleDictionaryTrigger, a = *action] { h(a); });
            return;
        }
    }
    IntentRouterInput *intentRouter = m_roles.intentRouter;
    if (transcription && commandMode && intentRouter && intentRouter->isAvailable()
        && CommandModePhrases::isStartPhrase(text)) {
        verboseLog(QStringLiteral("[TranscriptRouter] Command mode trigger matched"));
        later([commandMode] { commandMode->start(); });
        return;
    }
    AgentInput *agent = m_roles.agent;
    if (agent && agent->isRunning()) {
        verboseLog(QStringLiteral("[TranscriptRouter] Agent mode active — routing transcription to agent"));
        later([agent, text] { agent->handleUtterance(text); });
        return;
    }
    if (transcription && m_hooks.sendToApp && trySendTo(text))
        return;
    if (transcription && agent && AgentTrigger::hasTriggerPrefix(text, *m_defaults)) {
        const QString question = AgentTrigger::removingTrigger(text, *m_defaults);
        verboseLog(QStringLiteral("[TranscriptRouter] Agent trigger matched. Question: '%1'").arg(question));
        later([agent, question] { agent->activate(question); });
        return;
    }
    if (transcription && tryVoiceCommand(text))
        return;

    QString cleaned = text;
    if (transcription && !voiceToChat) {
        if (m_hooks.applyTextRules)
            cleaned = m_hooks.applyTextRules(text);
        if (intentRouter && intentRouter->passesPrefilter(cleaned)) {
            QPointer<TranscriptRouter> self(this);
            later([self, cleaned] {
                if (self)
                    self->routeThroughIntentRouter(cleaned);
            });
            return;
        }
    }
    if (transcription || voiceToChat) {
        m_insertion.paste(cleaned);
        verboseLog(QStringLiteral("[TranscriptRouter] Pasted transcribed text: %1").arg(cleaned));
    }
    later([] {
        verboseLog(QStringLiteral("[TranscriptRouter] Transcription complete, window should return to idle state"));
    });
}

bool TranscriptRouter::trySendTo(const QString &text)
{
    const std::optional<AIAppVoiceTrigger::Match> found = AIAppVoiceTrigger::match(text.trimmed(), *m_defaults);
    if (!found)
        return false;
    const Target target = found->target;
    verboseLog(QStringLiteral("[TranscriptRouter] Send to %1 voice trigger matched")
                   .arg(AIAppVoiceTrigger::displayName(target)));
    const QString ruled = m_hooks.applyTextRules ? m_hooks.applyTextRules(found->prompt) : found->prompt;
    QPointer<ContentViewModel> vm(&m_vm);
    later([vm, target] {
        if (vm)
            vm->flashExecutedCommand(QStringLiteral("paperplane.fill"), colorOr(AIAppVoiceTrigger::accentColor(target)),
                                     AIAppVoiceTrigger::logoImage(target), 2.5);
    });
    auto send = m_hooks.sendToApp;
    later([send, ruled, target, vm] {
        send(ruled, target, [vm](Outcome outcome) {
            if (vm)
                vm->showToastMessage(outcome.message.value_or(QString()),
                                     outcome.succeeded ? ToastType::Success : ToastType::Warning, 4);
        });
    });
    return true;
}

bool TranscriptRouter::tryVoiceCommand(const QString &text)
{
    if (!m_hooks.matchVoiceCommand || !m_hooks.executeVoiceCommand)
        return false;
    const auto match = m_hooks.matchVoiceCommand(text);
    if (!match)
        return false;
    const VoiceCommand command = match->command;
    verboseLog(QStringLiteral("[TranscriptRouter] Voice command matched: '%1' -> %2")
                   .arg(command.triggerPhrase, command.actionType));
    if (command.actionType == QLatin1String("open_web_page") && match->argument.trimmed().isEmpty()
        && command.usesContextPlaceholder()) {
        verboseLog(
            QStringLiteral("[TranscriptRouter] open_web_page needs {{context}} with no args, showing inline input"));
        m_vm.presentPendingWebCommand(command);
        return true;
    }
    QPointer<ContentViewModel> vm(&m_vm);
    const QColor color = colorOr(command.iconColor);
    later([vm, command, color] {
        if (vm)
            vm->flashExecutedCommand(command.iconName, color, std::nullopt, 2.5);
    });
    // The shortcut gets the whole transcript: its steps find the rest of the
    // utterance themselves, and the service's steps want all of it.
    auto execute = m_hooks.executeVoiceCommand;
    later([execute, command, text, vm] {
        execute(command, text, [vm, command](Outcome outcome) {
            if (!vm || !outcome.message)
                return;
            vm->showToastMessage(capitalizedWords(command.triggerPhrase) + QStringLiteral(": ")
                                     + outcome.message->left(80),
                                 outcome.succeeded ? ToastType::Success : ToastType::Error, 4);
        });
    });
    return true;
}

void TranscriptRouter::handlePartialTranscript(const QString &text)
{
    if (CommandModeInput *commandMode = m_roles.commandMode; commandMode && commandMode->isRunning()) {
        later([commandMode, text] { commandMode->handlePartial(text); });
        return;
    }
    if (m_roles.intentRouter)
        m_roles.intentRouter->speculate(text);
}

void TranscriptRouter::routeThroughIntentRouter(const QString &text)
{
    if (m_insertion.isTextInputFocused()) {
        verboseLog(QStringLiteral("[TranscriptRouter] Text field focused — typing without Orvel"));
        m_insertion.paste(text);
        return;
    }
    verboseLog(QStringLiteral("[TranscriptRouter] Routing transcription through Orvel intent router"));
    if (IntentRouterInput *intentRouter = m_roles.intentRouter)
        later([intentRouter, text] { intentRouter->route(text); });
    else
        m_insertion.paste(text); // no router: dictation
}

void connectDictationShell(ContentViewModel &viewModel, TranscriptRouter &router, NotificationCenter &notifications,
                           std::function<void()> drainDeferredPastes)
{
    if (drainDeferredPastes)
        QObject::connect(&viewModel, &ContentViewModel::captureIdle, &router, std::move(drainDeferredPastes));
    QObject::connect(&viewModel, &ContentViewModel::partialTranscript, &router,
                     &TranscriptRouter::handlePartialTranscript);
    QObject::connect(&viewModel, &ContentViewModel::transcriptionCompleted, &router,
                     &TranscriptRouter::handleTranscriptionComplete);
    QPointer<ContentViewModel> vm(&viewModel);
    notifications.observe(
        VantorixSessionManager::kSessionInvalidatedNotification, &viewModel, [vm](const SessionInvalidation &ended) {
            if (!vm)
                return;
            vm->invalidateSession(ended.reason.isEmpty() ? QStringLiteral("Session invalidated") : ended.reason);
        });
}

#include "moc_TranscriptRouter.cpp"
