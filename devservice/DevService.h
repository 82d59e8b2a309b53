#pragma once
// The local stand-in of the maker's service: a real HTTP server on 127.0.0.1 that
// speaks the REST families under "/vantorix" on the API port and serves the GET and
// HEAD routes again under "/api/vantorix" on the web port. Tests start it in-process
// on free ports (port 0) and drive it with plain HTTP, or over TLS with a
// certificate of their own (as the hosted service speaks https and wss); the
// executable vantorix-devservice wraps it for manual runs.
//
// Extensions (the transcription socket, the OpenRouter stand-in) mount themselves
// with registerExtension(): they get the API server itself, the shared state (the
// session check included) and may add REST routes that go through the same
// machinery (bearer check, failure rules, request record, web proxy for reads).

#include "devservice/DevServiceState.h"
#include "devservice/RestCall.h"

#include <QHttpServerResponder>
#include <QJsonObject>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QTcpServer;
class QTcpSocket;

namespace devservice {

class DevService : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 apiPort = 0; // 0: a free port
        quint16 webPort = 0; // 0: a free port
        bool testControl = false; // mounts "/__control/..." and unlocks emailCode()
        // Set: both ports (and the socket upgrades on the API port) speak TLS
        // with this server configuration (its certificate and key).
        std::optional<QSslConfiguration> tls;
    };

    explicit DevService(QObject *parent = nullptr);
    explicit DevService(Options options, QObject *parent = nullptr);
    ~DevService() override;

    // Installs the extensions, then listens on 127.0.0.1. False with a reason when a
    // port cannot be bound.
    bool start(QString *error = nullptr);

    quint16 apiPort() const;
    quint16 webPort() const;
    QUrl apiBaseUrl() const; // "http://127.0.0.1:<api port>" ("https" with TLS)
    QUrl webBaseUrl() const; // "http://127.0.0.1:<web port>" ("https" with TLS)
    // {"api_port": N, "web_port": M, plus every port an extension reported}
    QJsonObject portsJson() const;

    QHttpServer &httpServer(); // the API port's server
    QHttpServer &webServer();
    DevServiceState &state();
    const Options &options() const;

    // ---- Extension hook -------------------------------------------------------
    using Extension = std::function<void(DevService &)>;
    // Runs now when the service is already started, else at start() before it listens.
    void registerExtension(Extension extension);
    void registerExtension(std::function<void(QHttpServer &, DevServiceState &)> extension);
    // Extensions that every DevService made afterwards installs at start(); the
    // executable's optional subfolders register here through DEVSERVICE_EXTENSION.
    static void addDefaultExtension(const QString &name, Extension extension);
    // A listening server on 127.0.0.1 for an extension's own port: TLS with the
    // service's configuration when it has one. Nullptr (with the reason) when
    // the port cannot be bound.
    QTcpServer *listenLocally(quint16 port, QObject *parent, QString *error = nullptr) const;
    // An extension that listens on a port of its own reports it for the ports line.
    void reportPort(const QString &key, quint16 port);

    enum class Auth { Bearer, None };
    using Handler = std::function<Reply(Call &)>;
    using StreamHandler = std::function<void(Call &, QHttpServerResponder &&)>;
    // A route that answers later, on the service's thread, through `answer`
    // (once); the rules' delay and the request record apply as to any route.
    // What the handler needs of the call it copies before it returns.
    using Answer = std::function<void(const Reply &)>;
    using DeferredHandler = std::function<void(Call &, Answer answer)>;
    // pattern: literal segments and "{}" for one identifier segment,
    // e.g. "/vantorix/lists/{}/items". GET routes are also served on the web port.
    void addRoute(const QString &method, const QString &pattern, Auth auth, Handler handler);
    void addStreamRoute(const QString &method, const QString &pattern, Auth auth, StreamHandler handler);
    void addDeferredRoute(const QString &method, const QString &pattern, Auth auth, DeferredHandler handler);
    // A write that the web origin serves as well (under "/api"), where every
    // other route of the web origin is read-only.
    void addWebWriteRoute(const QString &method, const QString &pattern, Auth auth, Handler handler);

    // The session behind an "Authorization" header value, or nullptr (unknown,
    // revoked, malformed). For WebSocket upgrades: request().rawHeader("Authorization").
    Session *authorize(const QByteArray &authorizationHeader);

    // ---- Test controls (also reachable as "/__control/..." with testControl) ----
    // The pending e-mail code, empty unless the service was made with testControl.
    QString emailCode(const QString &email) const;
    // A signed-in session made directly, for tests that do not exercise sign-in.
    Session signIn(const QString &email, const QString &deviceId);

Q_SIGNALS:
    void requestRecorded(int index);

private:
    struct Route;
    struct Pending;
    class TableRule;
    friend class TableRule;

    bool claims(const QHttpServerRequest &request, const QString &origin) const;
    void serve(const QHttpServerRequest &request, QTcpSocket *socket, const QString &origin);
    const Route *match(const QString &method, const QStringList &segments, QStringList *args, bool *pathKnown) const;
    void reply(QHttpServerResponder &responder, const QString &method, const Reply &reply);
    void putRoute(Route route);
    void installCoreRoutes();
    void installControlRoutes();
    void installExtension(const Extension &extension);

    Options m_options;
    std::unique_ptr<QHttpServer> m_api;
    std::unique_ptr<QHttpServer> m_web;
    DevServiceState m_state;
    std::vector<Route> m_routes;
    std::vector<Extension> m_extensions;
    QJsonObject m_extraPorts;
    std::vector<std::shared_ptr<QHttpServerResponder>> m_stalled;
    bool m_started = false;
    quint16 m_apiPort = 0;
    quint16 m_webPort = 0;
};

// Registers a default extension from a source file of an optional subfolder:
//   DEVSERVICE_EXTENSION(transcription, [](devservice::DevService &s) { ... });
// The subfolder's library must be linked whole (WHOLE_ARCHIVE) so the registrar
// survives; tests call their install function directly instead.
struct ExtensionRegistrar {
    ExtensionRegistrar(const char *name, DevService::Extension extension)
    {
        DevService::addDefaultExtension(QString::fromLatin1(name), std::move(extension));
    }
};

} // namespace devservice

#define DEVSERVICE_EXTENSION(name, ...)                                                                                \
    static ::devservice::ExtensionRegistrar devserviceExtension_##name(#name, __VA_ARGS__)
