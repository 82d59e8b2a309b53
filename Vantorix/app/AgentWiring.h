#pragma once
// The voice agent of the program: agent turns against the service's stream,
// the controller of agent mode, and what it needs of the dictation pipeline
// (the take it listens through and the router's agent steps). One per run,
// made by AppServices; each pipeline attaches itself when it is made.

#include "agent/core/AgentModeRoles.h"
#include "agent/core/ApprovalPrompt.h"
#include "shell/Feature.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

#include <QCoroTask>

class AgentLoopService;
class AgentModeController;
class APIService;
class LocalASRService;
class AppServices;
class ContentViewModel;
class QNetworkAccessManager;
class SpeechService;
class TranscriptRouter;
class WindowSurfaces;

namespace wiring {

struct FeatureContext;

// A chat or agent request refused with `usedToken`: the token that a renewal
// under way (the launch renews the session as the window shows) or finished
// since has stored, else the one a renewal asked for now stores; none when
// neither gives another token (the user must sign in again).
QCoro::Task<std::optional<QString>> tokenAfterRefusal(APIService *api, QString usedToken);

class VoiceAgent : public QObject {
    Q_OBJECT
public:
    explicit VoiceAgent(AppServices &app, QObject *parent = nullptr);
    ~VoiceAgent() override;

    AgentModeController &controller() { return *m_controller; }
    AgentLoopService &turns() { return *m_turns; }
    // The system voice; none when the run has no synthesiser.
    SpeechService *speech() { return m_speech.get(); }

    // The pipeline's view model is the take the agent listens through, its
    // input level ends the listening windows, and the router hands the agent
    // its trigger phrase and, while the mode is open, every transcript.
    // The on-device recognition is the one the agent warms when it opens.
    void attach(ContentViewModel &viewModel, TranscriptRouter &router, LocalASRService *recognition = nullptr);
    // The overlay that shows the agent (the tray application's; none: no panel).
    void setPanel(AgentPanel *panel) { m_panel.panel = panel; }

private:
    class Listening;
    class RouterInput;
    // The controller's local recognition role, over the dictation's service once attached.
    struct RecognitionSlot : AgentLocalRecognition {
        QPointer<LocalASRService> service;
        void prewarmSelectedEngine() override;
    };
    RecognitionSlot m_recognition;
    // The controller's panel role, over the overlay once the tray application made it.
    struct PanelSlot : AgentPanel {
        AgentPanel *panel = nullptr;
        void show() override
        {
            if (panel)
                panel->show();
        }
        void close() override
        {
            if (panel)
                panel->close();
        }
    };
    PanelSlot m_panel;
    std::unique_ptr<AgentLoopService> m_turns;
    std::unique_ptr<SpeechService> m_speech;
    std::unique_ptr<Listening> m_listening;
    std::unique_ptr<RouterInput> m_routerInput; // the transcript router's agent role
    std::unique_ptr<AgentModeController> m_controller;
    QMetaObject::Connection m_level;
};

// The voice agent in the tray application: its overlay, made at the launch's
// view model step; busy while a turn runs or an answer is spoken.
std::unique_ptr<Feature> voiceAgentFeature(const FeatureContext &context);

// The approval card, made when the first prompt arrives.
class ApprovalCardSlot : public ApprovalCards {
public:
    explicit ApprovalCardSlot(WindowSurfaces &surfaces);
    ~ApprovalCardSlot() override;
    void show(const ApprovalPrompt &prompt, std::function<void(const Decision &)> decided,
              std::function<void()> dismissed) override;
    void close() override;

private:
    WindowSurfaces &m_surfaces;
    std::unique_ptr<ApprovalCards> m_card;
};

} // namespace wiring
