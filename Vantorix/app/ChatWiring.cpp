#include "app/ChatWiring.h"

#include "app/AppServices.h"
#include "app/RecordingModesWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"

#include "api/APIService.h"
#include "api/TransportError.h"
#include "chat/EmployeeChatStore.h"
#include "chat/TextChat.h"
#include "chat/VoiceChatOverHTTP.h"
#include "shell/Feature.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

namespace wiring {

std::optional<QString> StoreEmployeeChatSelection::selectedEmployeeId() const
{
    return m_store.selectedEmployeeId();
}

void StoreEmployeeChatSelection::setSelectedEmployeeId(const QString &id)
{
    m_store.setSelectedEmployeeId(id);
}

void StoreEmployeeChatSelection::markRead(const QString &id)
{
    m_store.markRead(id);
}

namespace {

// One typed chat request over the REST client: its status and body, or the
// transport error's text.
QCoro::Task<HTTPAnswerInput> postTypedChat(APIService &api, QNetworkRequest request, QByteArray body)
{
    HTTPAnswerInput answer;
    try {
        const APIService::HttpReply reply = co_await api.send(std::move(request), "POST", std::move(body));
        answer.isHTTP = reply.status >= 0;
        answer.status = reply.status;
        if (!reply.body.isEmpty())
            answer.data = reply.body;
    } catch (const TransportError &error) {
        answer.errorText = error.description();
        answer.isHTTP = false;
    }
    co_return answer;
}

} // namespace

ChatServices::ChatServices(AppServices &app, const ContentViewModel::Services &services)
    : m_app(app), m_services(services)
{
    store = std::make_unique<EmployeeChatStore>(Paths::applicationSupport(), *services.scheduler, *services.clock);
    selection = std::make_unique<StoreEmployeeChatSelection>(*store);
    VoiceChatOverHTTP::Sources sources;
    sources.deviceID = services.deviceID;
    sources.authorizedRequest = services.authorizedRequest;
    sources.defaultChatModel = services.defaultChatModel;
    sources.frontmostApplicationName = services.frontmostApplicationName;
    sources.post = services.post;
    voiceChat = std::make_unique<VoiceChatOverHTTP>(std::move(sources));
    recordingModes = std::make_unique<ProgramRecordingModes>(*voiceChat);
}

ChatServices::~ChatServices() = default;

void ChatServices::attach(ContentViewModel &viewModel)
{
    voiceChat->attach(viewModel);
    AppServices &app = m_app;
    TextChat::Sources sources;
    sources.isSignedIn = [&app] { return app.api().hasConnectedSession(); };
    sources.authorizedRequest = m_services.authorizedRequest;
    sources.post = [&app](QNetworkRequest request, QByteArray body) {
        return postTypedChat(app.api(), std::move(request), std::move(body));
    };
    sources.deviceID = m_services.deviceID;
    sources.defaultChatModel = m_services.defaultChatModel;
    textChat = std::make_unique<TextChat>(viewModel, std::move(sources));
}

namespace {

class ChatFeature : public Feature {
public:
    explicit ChatFeature(TrayDictation &dictation) : m_dictation(dictation) {}
    QString name() const override { return QStringLiteral("employee chat store"); }
    bool hasSomethingToStop() const override { return m_dictation.shell() && m_dictation.shell()->chat; }
    void stop() override
    {
        if (DictationShell *shell = m_dictation.shell(); shell && shell->chat)
            shell->chat->store->flush();
    }

private:
    TrayDictation &m_dictation;
};

} // namespace

std::unique_ptr<Feature> chatFeature(TrayDictation &dictation)
{
    return std::make_unique<ChatFeature>(dictation);
}

} // namespace wiring
