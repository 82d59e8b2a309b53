#include "agent/AgentLoopService.h"

#include "api/APIService.h"
#include "api/EventStreamGrammar.h"
#include "api/EventStreamLines.h"
#include "api/NetworkAccess.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>

namespace {

QString turnLog(const QString &text)
{
    return QStringLiteral("[AgentLoopService] ") + text;
}

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QString> stringMember(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

bool isLocalServerDown(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return true;
    default:
        return false;
    }
}

} // namespace

// One turn: its request, its stream reader and its own tool calls.
class AgentLoopService::Turn : public QObject {
public:
    Turn(AgentLoopService &service, quint64 number, bool local, AgentTurnHandlers handlers)
        : QObject(&service), m_service(service), m_number(number), m_local(local), m_h(std::move(handlers))
    {}
    ~Turn() override
    {
        m_service.m_s.scheduler->cancel(m_deadline);
        stopReading();
    }

    void start(const QNetworkRequest &request, const QByteArray &body)
    {
        // However the stream trickles (or a renewal of the session takes), the whole turn has an end.
        QPointer<Turn> self(this);
        m_deadline = m_service.m_s.scheduler->schedule(AgentLoopService::kTurnDeadlineMs, this, [self] {
            if (self)
                self->fail(AgentLoopService::deadlineMessage());
        });
        m_request = request;
        m_body = body;
        const QByteArray authorization = request.rawHeader("Authorization");
        if (authorization.startsWith("Bearer "))
            m_sentToken = QString::fromUtf8(authorization.mid(int(qstrlen("Bearer "))));
        post();
    }

    void failAtOnce(const QString &message)
    {
        QTimer::singleShot(0, this, [this, message] { fail(message); });
    }

    // Ends the turn without a word to its handlers.
    void abandon()
    {
        if (m_ended)
            return;
        m_ended = true;
        m_h = {};
        stopReading();
        verboseLog(turnLog(QStringLiteral("Turn cancelled")));
        end();
    }

private:
    void post()
    {
        m_headChecked = false;
        m_reply = m_service.m_s.network.post(m_request, m_body);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Turn::onHead);
        connect(m_reply, &QNetworkReply::readyRead, this, &Turn::onBytes);
        connect(m_reply, &QNetworkReply::finished, this, &Turn::onFinished);
    }

    QString refusalMessage(int code) const
    {
        if (m_local)
            return QStringLiteral("Agent server returned HTTP %1. Check that the Node server is running and the "
                                  "team-agent endpoint is available.")
                .arg(code);
        if (code == 401 || code == 403)
            return AgentLoopService::signInAgainMessage(code);
        return QString::fromUtf8("The agent couldn’t answer just now (error %1). Try again in a moment.").arg(code);
    }

    // The turn's token refused before anything was read: once more with the
    // session's renewed token, else (hosted) the user is asked to sign in again.
    void refused(int code)
    {
        if (m_retried || m_sentToken.isEmpty() || !m_service.m_s.renewedToken) {
            fail(refusalMessage(code));
            return;
        }
        m_retried = true;
        stopReading();
        verboseLog(
            turnLog(QStringLiteral("Turn refused (%1): going once more with the session's renewed token").arg(code)));
        startDetached(goAgain(QPointer<Turn>(this), m_service.m_s.renewedToken(m_sentToken), code),
                      QStringLiteral("[AgentLoopService] turn after a renewal"));
    }

    static QCoro::Task<> goAgain(QPointer<Turn> self, QCoro::Task<std::optional<QString>> renewal, int code)
    {
        const std::optional<QString> token = co_await std::move(renewal);
        if (!self || self->m_ended)
            co_return;
        if (!token || token->isEmpty() || *token == self->m_sentToken) {
            self->fail(self->refusalMessage(code));
            co_return;
        }
        self->m_sentToken = *token;
        self->m_request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        self->post();
    }

    void onHead()
    {
        if (m_headChecked || m_ended || !m_reply)
            return;
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_headChecked = true;
        const int code = status.toInt();
        if (code == 401 || code == 403)
            refused(code);
        else if (code > 399)
            fail(refusalMessage(code));
    }

    void onBytes()
    {
        if (!m_headChecked)
            onHead();
        if (m_ended || !m_reply)
            return;
        m_lines.append(m_reply->readAll());
        drain();
    }

    void drain()
    {
        while (!m_ended) {
            const std::optional<QByteArray> line = m_lines.takeLine();
            if (!line)
                return;
            if (const std::optional<AgentStreamEvent> event = m_grammar.classify(*line))
                handle(*event);
        }
    }

    void onFinished()
    {
        if (m_ended || !m_reply)
            return;
        if (!m_headChecked)
            onHead();
        if (m_ended || !m_reply)
            return;
        const QNetworkReply::NetworkError error = m_reply->error();
        if (error != QNetworkReply::NoError && int(error) < 200) {
            // Lines already handed over stay handled; the rest of a cut body is not read.
            fail(m_local && isLocalServerDown(error) ? AgentLoopService::localServerDownMessage()
                                                     : m_reply->errorString());
            return;
        }
        m_lines.append(m_reply->readAll());
        m_lines.finish();
        drain();
        if (m_ended)
            return;
        finishCurrentTool();
        done();
    }

    AgentToolCall *find(const QString &id)
    {
        for (AgentToolCall &c : m_calls)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    void publishCalls()
    {
        if (m_service.m_lastTurn != m_number)
            return;
        m_service.m_activeToolCalls = m_calls;
        Q_EMIT m_service.activeToolCallsChanged();
    }

    void finishCurrentTool()
    {
        if (!m_currentTool)
            return;
        AgentToolCall *call = find(*m_currentTool);
        if (!call)
            return;
        const QString id = *m_currentTool;
        m_currentTool.reset();
        if (!call->isRunning())
            return;
        // The server never said the tool ended: it is shown as ended without
        // a result, never as done.
        call->status = AgentToolCall::Status::Unfinished;
        publishCalls();
        if (m_h.onToolStatus)
            m_h.onToolStatus(id, AgentToolCall::Status::Unfinished, std::nullopt);
    }

    void handle(const AgentStreamEvent &event)
    {
        const QJsonObject &p = event.payload;
        const QString &name = event.name;
        if (name == QLatin1String("delta")) {
            const std::optional<QString> text = stringMember(p, QStringLiteral("text"));
            if (text && !text->isEmpty() && m_h.onDelta)
                m_h.onDelta(*text);
        } else if (name == QLatin1String("tool")) {
            finishCurrentTool();
            AgentToolCall call;
            call.id = stringMember(p, QStringLiteral("toolUseId")).value_or(newId());
            call.name = stringMember(p, QStringLiteral("name")).value_or(QString());
            call.input = p.value(QStringLiteral("input")).toObject();
            call.status = AgentToolCall::Status::Executing;
            m_calls.append(call);
            m_currentTool = call.id;
            publishCalls();
            if (m_h.onToolStart)
                m_h.onToolStart(call);
            if (!m_ended && m_h.onToolStatus)
                m_h.onToolStatus(call.id, AgentToolCall::Status::Executing, std::nullopt);
        } else if (name == QLatin1String("tool_end")) {
            std::optional<QString> id = stringMember(p, QStringLiteral("toolUseId"));
            if (!id)
                id = m_currentTool;
            if (!id)
                return;
            AgentToolCall *call = find(*id);
            if (!call)
                return;
            const QJsonValue ok = p.value(QStringLiteral("ok"));
            call->status = ok.isBool() && !ok.toBool() ? AgentToolCall::Status::Failed
                                                       : AgentToolCall::Status::Completed;
            const std::optional<QString> result = stringMember(p, QStringLiteral("result"));
            if (result)
                call->result = result;
            const AgentToolCall::Status status = call->status;
            if (m_currentTool == id)
                m_currentTool.reset();
            publishCalls();
            if (m_h.onToolStatus)
                m_h.onToolStatus(*id, status, result);
        } else if (name == QLatin1String("agent")) {
            AgentEvent e;
            e.kind = AgentEvent::Kind::Started;
            e.node.id = stringMember(p, QStringLiteral("agentId")).value_or(newId());
            e.node.parentId = stringMember(p, QStringLiteral("parentId"));
            const QJsonValue depth = p.value(QStringLiteral("depth"));
            e.node.depth = depth.isDouble() ? depth.toInt() : 0;
            e.node.role = stringMember(p, QStringLiteral("role")).value_or(QStringLiteral("agent"));
            e.node.task = stringMember(p, QStringLiteral("task")).value_or(QString());
            if (m_h.onAgentEvent)
                m_h.onAgentEvent(e);
        } else if (name == QLatin1String("agent_update")) {
            AgentEvent e;
            e.kind = AgentEvent::Kind::Note;
            e.agentId = stringMember(p, QStringLiteral("agentId")).value_or(QString());
            e.note = stringMember(p, QStringLiteral("note")).value_or(QString());
            if (!e.agentId.isEmpty() && m_h.onAgentEvent)
                m_h.onAgentEvent(e);
        } else if (name == QLatin1String("agent_end")) {
            AgentEvent e;
            e.kind = AgentEvent::Kind::Ended;
            e.agentId = stringMember(p, QStringLiteral("agentId")).value_or(QString());
            e.status = stringMember(p, QStringLiteral("status")) == QStringLiteral("failed")
                ? AgentActivityNode::Status::Failed
                : AgentActivityNode::Status::Completed;
            e.summary = stringMember(p, QStringLiteral("summary"));
            if (!e.agentId.isEmpty() && m_h.onAgentEvent)
                m_h.onAgentEvent(e);
        } else if (name == QLatin1String("done")) {
            finishCurrentTool();
            done();
        } else if (name == QLatin1String("error")) {
            fail(stringMember(p, QStringLiteral("message")).value_or(QStringLiteral("Unknown agent error")));
        }
    }

    void stopReading()
    {
        if (!m_reply)
            return;
        QNetworkReply *reply = std::exchange(m_reply, nullptr);
        reply->disconnect(this);
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->isRunning() && status.isValid() && status.toInt() > 399) {
            // A refusal's short body finishes on its own; the network layer is
            // already failing the reply, and aborting it as well confuses it.
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return;
        }
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }

    void done()
    {
        if (m_ended)
            return;
        m_ended = true;
        stopReading();
        verboseLog(turnLog(QStringLiteral("Turn done")));
        if (m_h.onDone)
            m_h.onDone();
        end();
    }

    void fail(const QString &message)
    {
        if (m_ended)
            return;
        finishCurrentTool();
        m_ended = true;
        stopReading();
        verboseLog(turnLog(QStringLiteral("Turn failed: %1").arg(message)));
        if (m_h.onError)
            m_h.onError(message);
        end();
    }

    void end()
    {
        QPointer<AgentLoopService> service(&m_service);
        Turn *self = this;
        QTimer::singleShot(0, &m_service, [service, self] {
            if (service)
                service->turnEnded(self);
        });
    }

    AgentLoopService &m_service;
    Scheduler::TimerId m_deadline = 0;
    quint64 m_number;
    bool m_local;
    AgentTurnHandlers m_h;
    QNetworkRequest m_request;
    QByteArray m_body;
    QString m_sentToken;
    bool m_retried = false;
    QNetworkReply *m_reply = nullptr;
    EventStreamLines m_lines;
    AgentEventGrammar m_grammar;
    QList<AgentToolCall> m_calls;
    std::optional<QString> m_currentTool;
    bool m_headChecked = false;
    bool m_ended = false;
};

AgentLoopService::AgentLoopService(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    if (!m_s.scheduler) {
        m_ownScheduler = std::make_unique<QtScheduler>();
        m_s.scheduler = m_ownScheduler.get();
    }
}

AgentLoopService::~AgentLoopService()
{
    // The turns go before the scheduler their deadlines are on.
    const QObjectList children = this->children();
    for (QObject *child : children)
        if (auto *turn = dynamic_cast<Turn *>(child))
            delete turn;
}

bool AgentLoopService::isLocalFramework(const QString &frameworkKey)
{
    return frameworkKey == QLatin1String("pi") || frameworkKey == QLatin1String("claude-code-cli")
        || frameworkKey == QLatin1String("claude-agent-sdk");
}

QJsonArray AgentLoopService::requestMessages(const QString &prompt, const QList<ChatMessage> &history)
{
    QJsonArray messages;
    const qsizetype from = qMax<qsizetype>(0, history.size() - kHistorySent);
    for (qsizetype i = from; i < history.size(); ++i) {
        const ChatMessage &m = history.at(i);
        if (m.content.trimmed().isEmpty())
            continue;
        messages.append(
            QJsonObject{{QStringLiteral("role"),
                         m.role == QLatin1String("assistant") ? QStringLiteral("assistant") : QStringLiteral("user")},
                        {QStringLiteral("content"), m.content}});
    }
    messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), prompt}});
    return messages;
}

QString AgentLoopService::systemPrompt()
{
    return QStringLiteral(
        "You are Vantorix's desktop agent. You are running on the user's computer with file and shell tools.\n"
        "The user is on Linux. The home folder is the current working directory; Desktop is ./Desktop and "
        "Downloads is ./Downloads.\n"
        "When the user asks to inspect, search, list, read, rename, edit, create, or organize local files, use "
        "tools immediately. Do not ask what operating system they are on.\n"
        "Do not claim a file was changed unless a tool actually changed it. Be concise and include exact paths for "
        "files you found or changed.");
}

QString AgentLoopService::deadlineMessage()
{
    return QStringLiteral("The agent took longer than %1 minutes to answer; the turn was stopped.")
        .arg(kTurnDeadlineMs / 60000);
}

QString AgentLoopService::signInAgainMessage(int status)
{
    return QStringLiteral("The service did not accept your sign-in (error %1). Sign in again, then send your "
                          "message once more.")
        .arg(status);
}

QString AgentLoopService::localServerDownMessage()
{
    return QStringLiteral("Local agent server is not running on localhost:1001. Start Marrowfen-node locally, then "
                          "try again. File actions cannot run through the hosted API.");
}

AgentLoopService::TurnRequest AgentLoopService::requestFor(const QString &prompt, const QList<ChatMessage> &history,
                                                           const QString &model, const QString &framework,
                                                           const UserDefaults &defaults,
                                                           const std::optional<QString> &token, const QString &homePath)
{
    TurnRequest r;
    const QString key = framework.trimmed().toLower();
    r.local = isLocalFramework(key) && settings::read(defaults, foundationsettings::kUseLocalServer);
    r.address = (r.local ? localNodeBaseURL(defaults) : apiBaseURL(defaults))
        + QStringLiteral("/vantorix/team-agent/stream");
    const QUrl url(r.address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    r.valid = url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
    r.request = QNetworkRequest(url);
    refuseRedirects(r.request);
    r.request.setTransferTimeout(kTimeoutMs);
    r.request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    r.request.setRawHeader("Accept", "text/event-stream");
    // The token goes only where it cannot be read on the way: https, or this machine.
    if (token && !token->isEmpty()) {
        if (APIService::isAllowedOrigin(url))
            r.request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
        else
            verboseLog(turnLog(QStringLiteral("Not sending the access token to an address that is not https")));
    }
    QJsonObject body{{QStringLiteral("framework"), key},
                     {QStringLiteral("model"), model},
                     {QStringLiteral("messages"), requestMessages(prompt, history)}};
    if (r.local) {
        body.insert(QStringLiteral("cwd"), homePath);
        body.insert(QStringLiteral("systemPrompt"), systemPrompt());
    }
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

void AgentLoopService::run(const QString &prompt, const QList<ChatMessage> &history, const QString &model,
                           const QString &framework, AgentTurnHandlers handlers)
{
    ++m_running;
    const quint64 number = ++m_lastTurn;
    m_activeToolCalls.clear();
    Q_EMIT activeToolCallsChanged();
    if (m_running == 1)
        Q_EMIT isRunningChanged(true);

    const std::optional<QString> token = m_s.accessToken ? m_s.accessToken() : std::nullopt;
    const TurnRequest r = requestFor(prompt, history, model, framework,
                                     m_s.currentDefaults ? m_s.currentDefaults() : m_s.defaults, token, m_s.homePath);
    auto *turn = new Turn(*this, number, r.local, std::move(handlers));
    m_turns.append(turn);
    if (!r.valid) {
        turn->failAtOnce(QStringLiteral("The agent server address is not a web address: %1").arg(r.address));
        return;
    }
    verboseLog(turnLog(
        QStringLiteral("Starting a turn (%1)").arg(r.local ? QStringLiteral("local") : QStringLiteral("hosted"))));
    turn->start(r.request, r.body);
}

void AgentLoopService::cancelTurns()
{
    const QList<Turn *> running = m_turns;
    for (Turn *turn : running)
        turn->abandon();
}

void AgentLoopService::turnEnded(Turn *turn)
{
    if (!m_turns.removeOne(turn))
        return;
    turn->deleteLater();
    if (--m_running == 0)
        Q_EMIT isRunningChanged(false);
}

#include "moc_AgentLoopService.cpp"
