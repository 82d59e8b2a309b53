#include "app/ClipboardAIWiring.h"

#include "app/AppServices.h"

#include "clipboard/AIChatService.h"
#include "clipboard/views/AIPanel.h"
#include "clipboard/views/MediaBarView.h"
#include "Holdwell/store/ClipboardManager.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "app/ClipboardStoreWiring.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "insertion/AppClassification.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/desktop/PointerClicks.h"

namespace wiring {

ClipboardAskAI::ClipboardAskAI(AppServices &app, std::shared_ptr<ClipboardStoreParts> clipboard)
    : m_app(app), m_clipboard(std::move(clipboard))
{}

ClipboardAskAI::~ClipboardAskAI() = default;

AIChatService &ClipboardAskAI::service()
{
    if (!m_service) {
        // The chat endpoint lives on the service's API origin (the local
        // stand-in's while "useLocalServer" is on).
        m_service = std::make_unique<AIChatService>(AIChatService::Services{
            m_app.defaults(), m_app.scheduler(), m_app.pasteboard(), m_app.keySender(), m_app.pointerClicks(),
            m_app.frontmostApplication(),
            [app = &m_app] { return apiBaseURL(app->defaults()) + QStringLiteral("/ai/chat"); },
            [](const RunningApplication &application) { return classification::isTerminal(application); },
            &m_app.network()});
    }
    return *m_service;
}

Scheduler &ClipboardAskAI::scheduler()
{
    return m_app.scheduler();
}

askai::Parts clipboardAskAIParts(ClipboardAskAI &askAI)
{
    askai::Parts parts;
    parts.stream = &askAI.service();
    parts.makePanel = [&askAI](const askai::PanelHooks &hooks) -> QWidget * {
        return new AIPanel(askAI.service(), hooks, askAI.scheduler());
    };
    parts.makeMediaBar = [&askAI](const askai::MediaBarHooks &hooks) -> QWidget * {
        ClipboardStoreParts &clipboard = askAI.clipboard();
        MediaBarModel::Sources sources;
        sources.items = [&clipboard] { return clipboard.manager().items(); };
        // The item goes on the clipboard with the poller paused, so it is no
        // new copy; the coordinator pastes it into the application before.
        sources.paste = [&clipboard, paste = hooks.pasteItem](const ClipboardItem &item) {
            clipboard.monitor().pausePolling();
            clipboard.manager().copyItem(item, false);
            if (paste)
                paste();
        };
        auto *bar = new MediaBarView(std::move(sources), hooks.screenWidth);
        QObject::connect(&clipboard.manager(), &ClipboardManager::itemsChanged, bar, [bar] { bar->model().reload(); });
        return bar;
    };
    return parts;
}

namespace {

class ClipboardAIChatFeature : public Feature {
public:
    explicit ClipboardAIChatFeature(std::shared_ptr<ClipboardAskAI> askAI) : m_kept(std::move(askAI)), m_askAI(*m_kept)
    {}
    QString name() const override { return QStringLiteral("clipboard AI chat"); }
    void stop() override
    {
        if (AIChatService *service = m_askAI.existingService())
            service->cancel();
    }
    Busy busy() const override
    {
        const AIChatService *service = m_askAI.existingService();
        return service && service->isStreaming() ? Busy::Busy : Busy::No;
    }

private:
    std::shared_ptr<ClipboardAskAI> m_kept;
    ClipboardAskAI &m_askAI;
};

} // namespace

std::unique_ptr<Feature> clipboardAIChatFeature(std::shared_ptr<ClipboardAskAI> askAI)
{
    return std::make_unique<ClipboardAIChatFeature>(std::move(askAI));
}

} // namespace wiring
