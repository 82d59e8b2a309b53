#pragma once
// What becomes of a transcript that may be a command: classified (or taken
// from the speculative classification of the take's partial transcripts),
// then executed with feedback, or typed as dictation.
//
// A speculative decision serves its own take only: the start of a take drops
// it and cancels a classification still running for it.

#include "voicecommands/ClassificationCancel.h"
#include "voicecommands/VoiceActionOutcome.h"
#include "voicecommands/VoiceRouteDecision.h"

#include "foundation/ToastType.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class OrvelIntentRouter;
class Scheduler;
class UserDefaults;
struct RunningApplication;
struct VoiceRouteContext;

class RoutingDispatcher : public QObject {
    Q_OBJECT
public:
    struct Services {
        OrvelIntentRouter &router;
        UserDefaults &defaults;
        Scheduler &scheduler;
        std::function<QCoro::Task<VoiceActionOutcome>(VoiceRouteDecision)> execute;
        std::function<void(const QString &)> paste;
        std::function<void(const QString &, ToastType, double)> showToast;
        // The symbol the floating bar flashes for an executed intent.
        std::function<void(const QString &icon, double seconds)> flash;
        // Command mode's record of an executed decision.
        std::function<void(const VoiceActionOutcome &)> recordResult;
        std::function<bool()> commandModeEngaged;
        std::function<bool()> agentEngaged;
        // The take may be routed (a transcription, no text field focused, routing available).
        std::function<bool()> speculativeRoutingAllowed;
        std::function<std::optional<RunningApplication>()> frontmost;
    };

    explicit RoutingDispatcher(Services services, QObject *parent = nullptr);
    ~RoutingDispatcher() override;

    // A finished transcript that passed the prefilter with no text field focused.
    QCoro::Task<> routeWithOrvel(QString text);
    void speculate(const QString &partial);
    // None when the classification failed.
    QCoro::Task<std::optional<VoiceRouteDecision>> classifyForRouting(QString text,
                                                                      ClassificationCancelHandle cancel = nullptr);
    QCoro::Task<> executeDecision(VoiceRouteDecision decision, QString utterance);
    VoiceRouteContext makeRouteContext() const;

    // A take starts: the previous take's speculation ends.
    void takeStarted();

    // For tests: the stored speculative text, and whether a speculation runs.
    std::optional<QString> speculativeText() const;
    bool speculationRunning() const { return m_speculation != nullptr; }

Q_SIGNALS:
    // Each executed decision with its outcome.
    void executed(const VoiceRouteDecision &decision, const VoiceActionOutcome &outcome);
    // A decision typed instead of executed, or a failed classification.
    void typed(const QString &text);

private:
    struct Prediction {
        QString text;
        VoiceRouteDecision decision;
    };
    std::optional<VoiceRouteDecision> takeSpeculativeDecision(const QString &finalText);
    QCoro::Task<> runSpeculation(QString text, ClassificationCancelHandle cancel);
    void type(const QString &text);

    Services m_s;
    std::optional<QString> m_lastRoutedUtterance;
    std::optional<Prediction> m_prediction;
    ClassificationCancelHandle m_speculation;
};
