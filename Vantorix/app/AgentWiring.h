#pragma once
// The voice agent of the program: agent turns against the service's stream,
// the controller of agent mode, and what it needs of the dictation pipeline
// (the take it listens through and the router's agent steps). One per run,
// made by AppServices; each pipeline attaches itself when it is made.

#include <QObject>
#include <QPointer>
#include <memory>

class AgentLoopService;
class AgentModeController;
class AppServices;
class ContentViewModel;
class QNetworkAccessManager;
class TranscriptRouter;

namespace wiring {

class VoiceAgent : public QObject {
    Q_OBJECT
public:
    explicit VoiceAgent(AppServices &app, QObject *parent = nullptr);
    ~VoiceAgent() override;

    AgentModeController &controller() { return *m_controller; }
    AgentLoopService &turns() { return *m_turns; }

    // The pipeline's view model is the take the agent listens through, its
    // input level ends the listening windows, and the router hands the agent
    // its trigger phrase and, while the mode is open, every transcript.
    void attach(ContentViewModel &viewModel, TranscriptRouter &router);

private:
    class Listening;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AgentLoopService> m_turns;
    std::unique_ptr<Listening> m_listening;
    std::unique_ptr<AgentModeController> m_controller;
    QMetaObject::Connection m_level;
};

} // namespace wiring
