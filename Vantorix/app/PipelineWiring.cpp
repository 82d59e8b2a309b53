#include "app/PipelineWiring.h"

#include "app/AppServices.h"

#include "api/APIService.h"
#include "api/RuntimeConfigManager.h"
#include "audio/UnsentRecordings.h"
#include "insertion/AppSettings.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "pipeline/LoginItem.h"
#include "pipeline/NetworkPost.h"
#include "pipeline/TakeFileLocks.h"
#include "api/UploadConnections.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/WebSocketService.h"

#include "platform/audio/AudioInput.h"
#include "contacts/ContactsAccess.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"

#include <QNetworkAccessManager>

namespace wiring {

namespace {

// A take sent straight to OpenRouter with the user's own key, over the
// program's network manager.
QCoro::Task<QString> openRouterTake(AppServices &app, QByteArray audio, QString model, QString language,
                                    std::function<void(int)> onRetry,
                                    std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation)
{
    const auto key = OpenRouterTranscription::loadKey(app.secrets());
    if (!key)
        throw OpenRouterTranscription::Failure(QStringLiteral("Save your OpenRouter key in Settings first."));
    auto request = OpenRouterTranscription::makeRequest(app.defaults(), audio, model, language, *key);
    co_return co_await OpenRouterTranscription::transcribe(
        app.network(), app.scheduler(), app.clock(), std::move(request), std::move(onRetry), std::move(cancellation));
}

} // namespace

ContentViewModel::Services withApplicationServices(AppServices &app, ContentViewModel::Services s)
{
    if (!s.defaults)
        s.defaults = &app.defaults();
    if (!s.clock)
        s.clock = &app.clock();
    if (!s.scheduler)
        s.scheduler = &app.scheduler();
    if (!s.notifications)
        s.notifications = &app.notifications();
    if (!s.socket)
        s.socket = &app.dictationSocket();
    if (!s.network)
        s.network = &app.network();
    if (!s.loginItems)
        s.loginItems = &app.loginItems();
    if (!s.contacts)
        s.contacts = &app.contacts();
    if (!s.sendTelemetry)
        s.sendTelemetry = [&app](const QVariantMap &event) { app.api().sendTelemetry(event); };
    if (!s.deviceID)
        s.deviceID = [&app] { return app.sessionManager().deviceID(); };
    if (!s.accessToken)
        s.accessToken = [&app] { return app.credentials().loadAccessToken(); };
    if (!s.whenTokenKnown)
        s.whenTokenKnown = [&app](QObject *context, std::function<void()> then) {
            app.tokenReadAhead().whenAnswered(context, std::move(then));
        };
    if (!s.defaultChatModel)
        s.defaultChatModel = [&app] { return RuntimeConfigManager::currentDefaultChatModel(app.defaults()); };
    if (!s.agentASREngine)
        s.agentASREngine = [&app] { return app.settings().agentASREngine(); };
    if (!s.useServerEngine)
        s.useServerEngine = [&app] {
            app.settings().setAgentASREngine(QStringLiteral("server"));
            app.settings().save();
        };
    if (!s.authorizedRequest)
        s.authorizedRequest = [&app](const QString &path, const QString &method) {
            return app.api().authorizedRequest(path, method);
        };
    if (!s.post) {
        // The take's upload goes on the connection opened when the take started.
        auto connections = std::make_shared<UploadConnections>();
        s.post = takeUploadPost(
            *s.scheduler, [&app](QString usedToken) { return app.api().tokenRenewedSince(usedToken); }, connections);
        if (!s.openUploadConnection)
            s.openUploadConnection = [connections](const QNetworkRequest &request) { connections->open(request); };
    }
    if (!s.openRouterTranscribe) {
        s.openRouterTranscribe = [&app](QByteArray audio, QString model, QString language,
                                        std::function<void(int)> onRetry,
                                        std::shared_ptr<OpenRouterTranscription::Cancellation> cancellation) {
            return openRouterTake(app, std::move(audio), std::move(model), std::move(language), std::move(onRetry),
                                  std::move(cancellation));
        };
    }
    if (!s.keepUnsent)
        s.keepUnsent = [&app](const QString &file, const QString &reason, double seconds,
                              const std::optional<TakeTranslation> &translation) {
            std::optional<UnsentRecordings::Translation> kept;
            if (translation)
                kept = UnsentRecordings::Translation{translation->from, translation->to};
            // Kept for the account the take was recorded under, whoever is signed in now.
            return app.unsent().keep(file, reason, seconds, kept, takes::takeOwner(file));
        };
    if (!s.reconnectDevice)
        s.reconnectDevice = [&app] { return app.api().reconnectDevice(); };
    if (!s.retryUnsent)
        s.retryUnsent = [&app] { app.unsent().retryNow(); };
    if (!s.capture && !s.audioInput)
        s.audioInput = [&app] { return app.microphone(); };
    return s;
}

}
