#pragma once
// Direct transcription through OpenRouter with the user's own key: the key in
// the secret store, its check, the model mapping, the multipart request, the
// reading of the answer and the delay before retrying a busy answer.

#include <QByteArray>
#include <QDateTime>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoroTask>

class Clock;
class QNetworkAccessManager;
class Scheduler;
class SecretStore;
class UserDefaults;

namespace OpenRouterTranscription {

// Every failure the user can see; the message is shown unchanged.
class Failure : public std::runtime_error {
public:
    explicit Failure(QString message) : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    QString message() const { return m_message; }
    QString localizedDescription() const { return m_message; }

private:
    QString m_message;
};

inline constexpr const char *keychainService = "marrowfen.vantorix.openrouter";
inline constexpr const char *keychainAccount = "api-key";
QString defaultOrigin();
// The configured origin; an origin that is neither https nor a loopback http
// address is refused in favour of the default, so the key never goes out in clear.
QString origin(const UserDefaults &settings);
QUrl endpoint(const UserDefaults &settings, const QString &path, const QString &query = {});

const QStringList &knownModelIDs();
// A custom model counts when `settings` lists it.
std::optional<QString> modelID(const QString &appModelCode, const UserDefaults &settings);

std::optional<QString> loadKey(SecretStore &secrets);
void saveKey(SecretStore &secrets, const QString &key); // throws Failure
// Also switches direct transcription off in `settings`.
void deleteKey(SecretStore &secrets, UserDefaults &settings); // throws Failure
// Throws Failure (rejected key or bad input) or Failure from the transport.
// The request's deadline runs on `scheduler`.
QCoro::Task<void> testKey(QNetworkAccessManager &nam, const UserDefaults &settings, Scheduler &scheduler, QString key);

struct Request {
    QNetworkRequest request;
    QByteArray body;
    QString boundary;
};
// Throws Failure.
Request makeRequest(const UserDefaults &settings, const QByteArray &audio, const QString &model,
                    const QString &language, const QString &apiKey);

// status: the HTTP status, or none when there was no HTTP response. Throws Failure.
QString transcript(const QByteArray &body, std::optional<int> status);

// The seconds to wait before sending the same request again, or none.
std::optional<double> retryDelay(int status, const std::optional<QByteArray> &retryAfter, int attempt,
                                 const QDateTime &now);

// Stops a running transcription: the request in flight is aborted and no
// further attempt starts. Main thread only.
class Cancellation {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    void track(QNetworkReply *reply);

private:
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

// One take's transcription with the retry rules above: at most three requests.
// onRetry is told the next attempt number (1 or 2) before each wait. The wait
// and the deadlines run on `scheduler`, a busy answer's date is read against
// `clock`. Throws Failure (also when cancelled).
QCoro::Task<QString> transcribe(QNetworkAccessManager &nam, Scheduler &scheduler, Clock &clock, Request request,
                                std::function<void(int attempt)> onRetry = {},
                                std::shared_ptr<Cancellation> cancellation = {});

} // namespace OpenRouterTranscription
