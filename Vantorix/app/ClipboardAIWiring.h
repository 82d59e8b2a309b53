#pragma once
// The clipboard feature's "Ask AI": the answer's service of the run, made on
// first use over the installed desktop layers, and the parts the clipboard
// panels' coordinator builds its windows from. Its quit step cancels the
// answer; the updater waits while an answer streams.

#include "clipboard/core/AskAIParts.h"
#include "shell/Feature.h"

#include <memory>

class AIChatService;
class AppServices;
class Scheduler;

namespace wiring {

class ClipboardStoreParts;

class ClipboardAskAI {
public:
    // Keeps the history it pastes from while it lives.
    ClipboardAskAI(AppServices &app, std::shared_ptr<ClipboardStoreParts> clipboard);
    ~ClipboardAskAI();
    ClipboardAskAI(const ClipboardAskAI &) = delete;
    ClipboardAskAI &operator=(const ClipboardAskAI &) = delete;

    AIChatService &service();
    Scheduler &scheduler();
    ClipboardStoreParts &clipboard() { return *m_clipboard; }
    // None until something asked for it.
    AIChatService *existingService() const { return m_service.get(); }

private:
    AppServices &m_app;
    std::shared_ptr<ClipboardStoreParts> m_clipboard;
    std::unique_ptr<AIChatService> m_service;
};

// The service, the 400×48 Ask-AI panel and the media bar for the coordinator.
askai::Parts clipboardAskAIParts(ClipboardAskAI &askAI);
// "clipboard AI chat": cancels a streaming answer at quit; busy while one streams.
std::unique_ptr<Feature> clipboardAIChatFeature(std::shared_ptr<ClipboardAskAI> askAI);

} // namespace wiring
