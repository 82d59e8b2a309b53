#include "devservice/DevService.h"

#include "devservice/Multipart.h"
#include "devservice/Routes.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerRouter>
#include <QHttpServerRouterRule>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace devservice {

namespace {

// QAbstractHttpServer makes responders through a protected static; this exposes it
// to the rule below. Never instantiated.
struct ResponderFactory : QAbstractHttpServer {
    using QAbstractHttpServer::makeResponder;
};

QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put:
        return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete:
        return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head:
        return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options:
        return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch:
        return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Connect:
        return QStringLiteral("CONNECT");
    case QHttpServerRequest::Method::Trace:
        return QStringLiteral("TRACE");
    default:
        return QStringLiteral("UNKNOWN");
    }
}

// The path the route table works on: "/api" removed on the web port, query dropped.
QString tablePath(const QHttpServerRequest &request, const QString &origin)
{
    QString path = request.url().path(QUrl::FullyEncoded);
    if (origin == QLatin1String("web")) {
        if (!path.startsWith(QLatin1String("/api/vantorix/")))
            return {};
        path.remove(0, 4);
    }
    return path;
}

QStringList segmentsOf(const QString &path)
{
    return path.split(QLatin1Char('/')); // leading "" included
}

QJsonObject rootError(const QString &message)
{
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), message}};
}

std::vector<std::pair<QString, DevService::Extension>> &defaultExtensions()
{
    static std::vector<std::pair<QString, DevService::Extension>> list;
    return list;
}

} // namespace

struct DevService::Route {
    QString method;
    QStringList pattern; // segments, "{}" for an identifier
    Auth auth;
    Handler handler;
    StreamHandler stream;
    bool onWeb = false; // a write the web origin serves too
    DeferredHandler deferred;
};

class DevService::TableRule : public QHttpServerRouterRule {
public:
    TableRule(DevService *service, QString origin)
        : QHttpServerRouterRule(QStringLiteral("/"),
                                [service, origin](const QRegularExpressionMatch &, const QHttpServerRequest &request,
                                                  QTcpSocket *socket) { service->serve(request, socket, origin); }),
          m_service(service), m_origin(std::move(origin))
    {}

protected:
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *) const override
    {
        return m_service->claims(request, m_origin);
    }

private:
    DevService *m_service;
    QString m_origin;
};

DevService::DevService(QObject *parent) : DevService(Options{}, parent) {}

DevService::DevService(Options options, QObject *parent)
    : QObject(parent), m_options(options), m_api(std::make_unique<QHttpServer>()),
      m_web(std::make_unique<QHttpServer>())
{
    installCoreRoutes();
    if (m_options.testControl)
        routes::installControl(*this);
    for (const auto &entry : defaultExtensions())
        m_extensions.push_back(entry.second);

    // The view type only tells the router that the rule captures no arguments.
    using Handler = std::function<void(const QHttpServerRequest &, QHttpServerResponder &&)>;
    m_api->router()->addRule<Handler>(std::make_unique<TableRule>(this, QStringLiteral("api")));
    m_web->router()->addRule<Handler>(std::make_unique<TableRule>(this, QStringLiteral("web")));
}

DevService::~DevService()
{
    m_stalled.clear();
    m_api.reset();
    m_web.reset();
}

void DevService::installCoreRoutes()
{
    routes::installAuth(*this);
    routes::installUpdates(*this);
    routes::installAvatars(*this);
    routes::installAccount(*this);
    routes::installWebLogin(*this);
    routes::installWebWorkflows(*this);
    routes::installWebSiteIcons(*this);
    routes::installChat(*this);
    routes::installClipboard(*this);
    routes::installCommands(*this);
    routes::installWords(*this);
    routes::installStats(*this);
    routes::installTranscriptions(*this);
    routes::installTime(*this);
    routes::installLists(*this);
    routes::installPlaybooks(*this);
    routes::installMeetings(*this);
}

bool DevService::start(QString *error)
{
    if (m_started)
        return true;
    for (const Extension &extension : m_extensions)
        installExtension(extension);

    auto bindOne = [&](QHttpServer &server, quint16 port, quint16 *chosen) {
        QTcpServer *tcp = listenLocally(port, &server, error);
        if (!tcp)
            return false;
        server.bind(tcp);
        *chosen = tcp->serverPort();
        return true;
    };
    if (!bindOne(*m_api, m_options.apiPort, &m_apiPort) || !bindOne(*m_web, m_options.webPort, &m_webPort))
        return false;
    m_started = true;
    return true;
}

QTcpServer *DevService::listenLocally(quint16 port, QObject *parent, QString *error) const
{
    QTcpServer *tcp = nullptr;
    if (m_options.tls) {
        auto *tls = new QSslServer(parent);
        tls->setSslConfiguration(*m_options.tls);
        // A client that never finishes its handshake is dropped.
        tls->setHandshakeTimeout(10000);
        tcp = tls;
    } else {
        tcp = new QTcpServer(parent);
    }
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(tcp->errorString());
        delete tcp;
        return nullptr;
    }
    return tcp;
}

quint16 DevService::apiPort() const
{
    return m_apiPort;
}
quint16 DevService::webPort() const
{
    return m_webPort;
}

QUrl DevService::apiBaseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_options.tls ? QLatin1String("https") : QLatin1String("http"))
                    .arg(m_apiPort));
}

QUrl DevService::webBaseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_options.tls ? QLatin1String("https") : QLatin1String("http"))
                    .arg(m_webPort));
}

QJsonObject DevService::portsJson() const
{
    QJsonObject ports = m_extraPorts;
    ports.insert(QStringLiteral("api_port"), m_apiPort);
    ports.insert(QStringLiteral("web_port"), m_webPort);
    return ports;
}

QHttpServer &DevService::httpServer()
{
    return *m_api;
}
QHttpServer &DevService::webServer()
{
    return *m_web;
}
DevServiceState &DevService::state()
{
    return m_state;
}
const DevService::Options &DevService::options() const
{
    return m_options;
}

void DevService::registerExtension(Extension extension)
{
    if (m_started)
        installExtension(extension);
    else
        m_extensions.push_back(std::move(extension));
}

void DevService::registerExtension(std::function<void(QHttpServer &, DevServiceState &)> extension)
{
    registerExtension(Extension(
        [extension = std::move(extension)](DevService &service) { extension(service.httpServer(), service.state()); }));
}

void DevService::addDefaultExtension(const QString &name, Extension extension)
{
    defaultExtensions().emplace_back(name, std::move(extension));
}

void DevService::installExtension(const Extension &extension)
{
    extension(*this);
}

void DevService::reportPort(const QString &key, quint16 port)
{
    m_extraPorts.insert(key, port);
}

// A route added for a method and path that already has one takes its place:
// an extension answers in place of the base service.
void DevService::putRoute(Route route)
{
    std::erase_if(m_routes,
                  [&route](const Route &r) { return r.method == route.method && r.pattern == route.pattern; });
    m_routes.push_back(std::move(route));
}

void DevService::addRoute(const QString &method, const QString &pattern, Auth auth, Handler handler)
{
    putRoute(Route{method.toUpper(), segmentsOf(pattern), auth, std::move(handler), {}, false, {}});
}

void DevService::addStreamRoute(const QString &method, const QString &pattern, Auth auth, StreamHandler handler)
{
    putRoute(Route{method.toUpper(), segmentsOf(pattern), auth, {}, std::move(handler), false, {}});
}

void DevService::addDeferredRoute(const QString &method, const QString &pattern, Auth auth, DeferredHandler handler)
{
    putRoute(Route{method.toUpper(), segmentsOf(pattern), auth, {}, {}, false, std::move(handler)});
}

void DevService::addWebWriteRoute(const QString &method, const QString &pattern, Auth auth, Handler handler)
{
    putRoute(Route{method.toUpper(), segmentsOf(pattern), auth, std::move(handler), {}, true, {}});
}

Session *DevService::authorize(const QByteArray &authorizationHeader)
{
    return m_state.authorize(authorizationHeader);
}

QString DevService::emailCode(const QString &email) const
{
    if (!m_options.testControl)
        return {};
    return m_state.m_codes.value(email.trimmed().toLower()).code;
}

Session DevService::signIn(const QString &email, const QString &deviceId)
{
    const User &user = m_state.userForEmail(email);
    return m_state.createSession(user.id, deviceId);
}

const DevService::Route *DevService::match(const QString &method, const QStringList &segments, QStringList *args,
                                           bool *pathKnown) const
{
    const QString wanted = method == QLatin1String("HEAD") ? QStringLiteral("GET") : method;
    *pathKnown = false;
    for (const Route &route : m_routes) {
        if (route.pattern.size() != segments.size())
            continue;
        QStringList captured;
        bool same = true;
        for (int i = 0; i < segments.size() && same; ++i) {
            if (route.pattern[i] == QLatin1String("{}")) {
                if (segments[i].isEmpty())
                    same = false;
                else
                    captured << QUrl::fromPercentEncoding(segments[i].toUtf8());
            } else {
                same = route.pattern[i] == segments[i];
            }
        }
        if (!same)
            continue;
        *pathKnown = true;
        if (route.method == wanted) {
            *args = captured;
            return &route;
        }
    }
    return nullptr;
}

bool DevService::claims(const QHttpServerRequest &request, const QString &origin) const
{
    const QString path = tablePath(request, origin);
    if (path.isEmpty())
        return false;
    if (origin == QLatin1String("web") && path.startsWith(QLatin1String("/__control/")))
        return false;
    QStringList args;
    bool known = false;
    match(methodName(request.method()), segmentsOf(path), &args, &known);
    return known;
}

void DevService::reply(QHttpServerResponder &responder, const QString &method, const Reply &r)
{
    const auto status = static_cast<QHttpServerResponder::StatusCode>(r.status);
    if (r.status < 200 || r.status == 204 || r.status == 304) {
        // Statuses that carry no body: an injected body would corrupt the connection.
        responder.writeStatusLine(status);
        responder.writeHeader("Content-Length", "0");
        responder.writeBody(QByteArray());
        return;
    }
    if (method == QLatin1String("HEAD")) {
        responder.writeStatusLine(status);
        responder.writeHeader("Content-Type", r.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(r.body.size()));
        responder.writeBody(QByteArray());
        return;
    }
    responder.write(r.body, {{"Content-Type", r.contentType}}, status);
}

void DevService::serve(const QHttpServerRequest &request, QTcpSocket *socket, const QString &origin)
{
    auto responder = std::make_shared<QHttpServerResponder>(ResponderFactory::makeResponder(request, socket));
    const QString method = methodName(request.method());
    const QString path = tablePath(request, origin);

    Call call;
    call.origin = origin;
    call.method = method;
    call.path = path;
    call.query = QUrlQuery(request.url());
    call.body = request.body();
    call.request = &request;

    if (origin == QLatin1String("api") && path.startsWith(QLatin1String("/__control/"))) {
        call.args = path.mid(QStringLiteral("/__control/").size()).split(QLatin1Char('/'));
        bool known = false;
        QStringList unused;
        if (const Route *route = match(method, segmentsOf(path), &unused, &known))
            reply(*responder, method, route->handler(call));
        else
            reply(*responder, method, Reply::error(404, QStringLiteral("Unknown control")));
        return;
    }

    RecordedRequest record;
    record.origin = origin;
    record.method = method;
    record.path = request.url().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::FullyEncoded);
    record.headers = request.headers();
    record.body = call.body;
    record.at = QDateTime::currentDateTimeUtc();
    const QByteArray contentType = request.value("Content-Type");
    if (contentType.startsWith("multipart/form-data")) {
        if (const auto parts = parseMultipart(contentType, call.body)) {
            for (const MultipartPart &part : *parts) {
                if (part.filename.isEmpty())
                    record.formFields.insert(part.name, QString::fromUtf8(part.data));
                else if (part.name == QLatin1String("audio_file"))
                    record.formFile = part.data;
            }
        }
    }
    const int index = m_state.record(record);
    Q_EMIT requestRecorded(index);

    // A rule may hold the answer back; the connection may be gone by then.
    int delayMs = 0;
    QPointer<QTcpSocket> guard(socket);
    auto finish = [&](const Reply &r) {
        m_state.setRecordedStatus(index, r.status);
        if (delayMs <= 0) {
            reply(*responder, method, r);
            return;
        }
        QTimer::singleShot(delayMs, this, [this, guard, responder, method, r] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                reply(*responder, method, r);
        });
    };

    if (const auto failure = m_state.takeFailure(origin, method, path)) {
        delayMs = failure->delayMs;
        switch (failure->action) {
        case FailureAction::Respond:
            finish(Reply::raw(failure->status, failure->body, failure->contentType));
            return;
        case FailureAction::Stall:
            m_stalled.push_back(responder);
            return;
        case FailureAction::Drop:
            QTimer::singleShot(std::max(0, delayMs), this, [guard, responder] {
                if (guard)
                    guard->abort();
            });
            return;
        case FailureAction::Cut: {
            // Written straight to the socket: the responder would complete the answer.
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(failure->status) + " Cut\r\nContent-Type: "
                + failure->contentType + "\r\nContent-Length: " + QByteArray::number(failure->body.size()) + "\r\n\r\n";
            const QByteArray half = failure->body.left(failure->body.size() / 2);
            m_state.setRecordedStatus(index, failure->status);
            QTimer::singleShot(std::max(0, delayMs), this, [guard, responder, head, half] {
                if (!guard)
                    return;
                guard->write(head + half);
                guard->flush();
                guard->abort(); // the rest never comes
            });
            return;
        }
        case FailureAction::Redirect: {
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(failure->status)
                + " Redirect\r\nLocation: " + failure->location + "\r\nContent-Length: 0\r\n\r\n";
            m_state.setRecordedStatus(index, failure->status);
            QTimer::singleShot(std::max(0, delayMs), this, [guard, responder, head] {
                if (!guard)
                    return;
                guard->write(head);
                guard->flush();
            });
            return;
        }
        case FailureAction::Trickle: {
            // The whole answer is announced, then written one byte per pause:
            // every byte keeps an idle time-out from firing.
            const QByteArray head = "HTTP/1.1 " + QByteArray::number(failure->status) + " Trickle\r\nContent-Type: "
                + failure->contentType + "\r\nContent-Length: " + QByteArray::number(failure->body.size()) + "\r\n\r\n";
            m_state.setRecordedStatus(index, failure->status);
            if (!guard)
                return;
            guard->write(head);
            guard->flush();
            auto rest = std::make_shared<QByteArray>(failure->body);
            auto timer = new QTimer(guard);
            timer->setInterval(std::max(1, delayMs));
            connect(timer, &QTimer::timeout, timer, [guard, responder, rest, timer] {
                if (!guard || guard->state() != QAbstractSocket::ConnectedState || rest->isEmpty()) {
                    timer->deleteLater();
                    return;
                }
                guard->write(rest->left(1));
                guard->flush();
                rest->remove(0, 1);
            });
            timer->start();
            return;
        }
        case FailureAction::Delay:
            break; // the route answers below, late
        }
    }

    QStringList args;
    bool known = false;
    const Route *route = match(method, segmentsOf(path), &args, &known);
    if (!route) {
        finish(known ? Reply::error(405, QStringLiteral("Method not allowed"))
                     : Reply::error(404, QStringLiteral("Not found")));
        return;
    }
    if (origin == QLatin1String("web") && route->method != QLatin1String("GET") && !route->onWeb) {
        finish(Reply::error(405, QStringLiteral("Method not allowed")));
        return;
    }
    call.args = args;
    if (route->auth == Auth::Bearer) {
        call.session = m_state.authorize(request.value("Authorization"));
        if (!call.session) {
            finish(Reply::error(401, QStringLiteral("Unauthorized")));
            return;
        }
    }
    if (route->deferred) {
        call.recordIndex = index;
        QPointer<DevService> self(this);
        route->deferred(call, [self, guard, responder, method, index, delayMs](const Reply &r) {
            if (!self)
                return;
            self->m_state.setRecordedStatus(index, r.status);
            auto send = [self, guard, responder, method, r] {
                if (self && guard && guard->state() == QAbstractSocket::ConnectedState)
                    self->reply(*responder, method, r);
            };
            if (delayMs <= 0)
                send();
            else
                QTimer::singleShot(delayMs, self.data(), send);
        });
        return;
    }
    if (route->stream) {
        call.recordIndex = index;
        m_state.setRecordedStatus(index, 200);
        route->stream(call, std::move(*responder));
        return;
    }
    finish(route->handler(call));
}

// ---- Call and Reply ----------------------------------------------------------

bool Call::jsonObject(QJsonObject *out) const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

Reply Reply::json(const QJsonObject &object, int status)
{
    return Reply{status, QJsonDocument(object).toJson(QJsonDocument::Compact), "application/json"};
}

Reply Reply::json(const QJsonArray &array, int status)
{
    return Reply{status, QJsonDocument(array).toJson(QJsonDocument::Compact), "application/json"};
}

Reply Reply::error(int status, const QString &message)
{
    return json(rootError(message), status);
}

Reply Reply::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    return Reply{status, body, contentType};
}

} // namespace devservice

#include "moc_DevService.cpp"
