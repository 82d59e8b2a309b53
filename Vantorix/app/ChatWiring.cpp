#include "app/ChatWiring.h"

#include "app/AccountWiring.h"
#include "app/AgentWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"
#include "app/RecordingModesWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "api/APIService.h"
#include "api/ChatStream.h"
#include "api/TransportError.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chat/TextChat.h"
#include "agent/AgentLoopService.h"
#include "chat/VoiceChatOverHTTP.h"
#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/EmployeeChatRequest.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "desktop/views/EmployeeEmptyState.h"
#include "platform/UrlOpener.h"
#include "localmodels/LocalLLMService.h"
#include "shell/Feature.h"

#include "foundation/FileLog.h"

#include "pipeline/DictationPreferences.h"

#include "platform/Clock.h"
#include "platform/Paths.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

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

// The service's streamed chat for the chat views' route without agent mode:
// the pieces as they come, then none, or the failure's text. Refused before
// any piece came (the token was read while the session was being renewed),
// it goes once more after the renewal; refused again, the user is asked to
// sign in again.
QCoro::Task<std::optional<QString>> streamChatReply(AppServices *app, QString message, QString model,
                                                    QList<ChatMessage> history,
                                                    std::function<void(const QString &)> piece)
{
    std::optional<QList<ChatRequestMessage>> turns;
    if (!history.isEmpty()) {
        turns.emplace();
        for (const ChatMessage &m : history)
            turns->append(ChatRequestMessage{m.role, m.content});
    }
    for (bool retried = false;; retried = true) {
        const QString usedToken = app->credentials().loadAccessToken().value_or(QString());
        bool anyPiece = false;
        int refusal = 0;
        try {
            std::unique_ptr<ChatStream> stream = app->api().streamChat(message, model, turns, false);
            while (true) {
                QCoro::Task<std::optional<QString>> next = stream->next();
                const std::optional<QString> text = co_await std::move(next);
                if (!text)
                    break;
                anyPiece = true;
                piece(*text);
            }
        } catch (const APIError &error) {
            const bool unauthorised = error.kind() == APIError::Kind::httpError
                && (error.statusCode() == 401 || error.statusCode() == 403);
            if (!unauthorised || anyPiece)
                co_return QString::fromUtf8(error.what());
            refusal = error.statusCode();
        } catch (const TransportError &error) {
            co_return error.description();
        } catch (const std::exception &error) {
            co_return QString::fromUtf8(error.what());
        }
        if (refusal == 0)
            co_return std::nullopt;
        if (retried || usedToken.isEmpty())
            co_return AgentLoopService::signInAgainMessage(refusal);
        const std::optional<QString> renewed = co_await tokenAfterRefusal(&app->api(), usedToken);
        if (!renewed)
            co_return AgentLoopService::signInAgainMessage(refusal);
        verboseLog(QStringLiteral("[ChatWiring] streamed chat refused during a token renewal: sent once more"));
    }
}

// One typed chat request over the REST client: its status and body, or the
// transport error's text.
QCoro::Task<HTTPAnswerInput> postTypedChat(APIService &api, QNetworkRequest request, QByteArray body)
{
    HTTPAnswerInput answer;
    try {
        const APIService::HttpReply reply = co_await api.send(std::move(request), "POST", std::move(body),
                                                              TextChat::kMaxReplyBytes);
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

// A message to an employee; refused while the token was being renewed (the
// desktop window renews it as it shows), it goes once more with the new one.
QCoro::Task<HTTPAnswerInput> postEmployeeChat(APIService &api, QNetworkRequest request, QByteArray body)
{
    HTTPAnswerInput answer = co_await postTypedChat(api, request, body);
    const QByteArray authorization = request.rawHeader("Authorization");
    if (!answer.isHTTP || (answer.status != 401 && answer.status != 403) || !authorization.startsWith("Bearer "))
        co_return answer;
    const std::optional<QString> renewed = co_await api.tokenRenewedSince(
        QString::fromUtf8(authorization.mid(int(qstrlen("Bearer ")))));
    if (!renewed)
        co_return answer;
    verboseLog(QStringLiteral("[ChatWiring] employee chat refused during a token renewal: sent once more"));
    request.setRawHeader("Authorization", "Bearer " + renewed->toUtf8());
    co_return co_await postTypedChat(api, std::move(request), std::move(body));
}

// An avatar picture: at most this many bytes, within this time.
constexpr qint64 kAvatarMaxBytes = 2 * 1024 * 1024;
constexpr int kAvatarTimeoutMs = 15000;

// One avatar download; an empty body for any failure, a status other than
// 200 or a picture too large.
// `alive` expires with the cache, so a late answer is dropped.
void fetchAvatar(QNetworkAccessManager &network, const QUrl &url, std::weak_ptr<int> alive,
                 std::function<void(const QByteArray &)> done)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kAvatarTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > kAvatarMaxBytes || total > kAvatarMaxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, alive, done = std::move(done)] {
        reply->deleteLater();
        if (alive.expired())
            return;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200) {
            verboseLog(QStringLiteral("[ChatWiring] avatar %1 not loaded: %2")
                           .arg(reply->url().toString(QUrl::RemoveQuery), reply->errorString()));
            done({});
            return;
        }
        done(reply->readAll());
    });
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
    recordingModes = std::make_unique<ProgramRecordingModes>(*voiceChat, activeRecordingSources(app, services));
    std::weak_ptr<int> alive = m_alive;
    avatars = std::make_unique<AvatarImageCache>(
        [&app, alive](const QUrl &url, std::function<void(const QByteArray &)> done) {
            fetchAvatar(app.api().session(), url, alive, std::move(done));
        });
}

ChatServices::~ChatServices() = default;

void ChatServices::attach(ContentViewModel &viewModel)
{
    voiceChat->attach(viewModel);
    recordingModes->attach(viewModel);
    AppServices &app = m_app;
    TextChat::Sources sources;
    sources.isSignedIn = [&app] { return app.api().hasConnectedSession(); };
    sources.authorizedRequest = m_services.authorizedRequest;
    sources.post = [&app](QNetworkRequest request, QByteArray body) {
        return postTypedChat(app.api(), std::move(request), std::move(body));
    };
    sources.deviceID = m_services.deviceID;
    sources.defaultChatModel = m_services.defaultChatModel;
    EmployeeTextChat::Sources employeeSources;
    employeeSources.chat = sources;
    employeeSources.chat.post = [&app](QNetworkRequest request, QByteArray body) {
        return postEmployeeChat(app.api(), std::move(request), std::move(body));
    };
    employeeSources.customPrompt = [&viewModel] { return viewModel.preferences().customPrompt(); };
    employeeSources.enableFunctions = [&viewModel] { return viewModel.preferences().enableFunctions(); };
    employeeSources.onDeviceReply = [&app](QString prompt, QList<ChatMessage> history, int maxTokens,
                                           std::function<void(const QString &)> piece) {
        QList<LLMDaemon::Turn> turns;
        for (const ChatMessage &m : history)
            turns.append({m.role, m.content});
        return app.localChatModel().generate(std::move(prompt), std::move(turns), maxTokens, std::move(piece));
    };
    employeeSources.agent = &app.voiceAgent().turns();
    employeeSources.serviceStream = [&app](QString message, QString model, QList<ChatMessage> history,
                                           std::function<void(const QString &)> piece) {
        return streamChatReply(&app, std::move(message), std::move(model), std::move(history), std::move(piece));
    };
    employeeChat = std::make_unique<EmployeeTextChat>(*store, std::move(employeeSources));
    // The pickers offer the on-device model only once it is downloaded here.
    LocalLLMService &local = app.localChatModel();
    employeeChat->setOnDeviceAvailable(local.isAvailable());
    QObject::connect(&local, &LocalLLMService::installChanged, employeeChat.get(),
                     [chat = employeeChat.get(), &local] { chat->setOnDeviceAvailable(local.isAvailable()); });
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

std::unique_ptr<Feature> chatFeature(const FeatureContext &context)
{
    return std::make_unique<ChatFeature>(context.dictation);
}

} // namespace wiring
