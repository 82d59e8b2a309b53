#pragma once
// Runs agent turns against the service's agent stream ("/vantorix/team-agent/stream"
// on the API origin, or on the local agent server for the local frameworks
// while "useLocalServer" is on): sends the conversation, reads the event
// stream as it arrives and reports the answer's pieces, each tool call as it
// starts and ends, the sub-agents, and the end of the turn or its failure.
//
// A turn refused with 401 or 403 before its stream began (its token was read
// while the session was being renewed, or has run out) waits for the
// renewal, or asks for one, and goes once more with the new token; a second
// refusal, or no new token, ends it: a hosted turn saying the user must sign
// in again, a local one with the local agent server's message.
//
// Turns may overlap: each keeps its own tool calls and reports only to its
// own handlers; isRunning stays true while any turn runs. activeToolCalls are
// those of the most recent turn. Main thread.

#include "agent/core/AgentTurnRunner.h"

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <functional>

#include <QCoroTask>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QtScheduler;
class Scheduler;
class UserDefaults;

class AgentLoopService : public QObject, public AgentTurnRunner {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
public:
    // A stream silent this long fails (Qt's transfer time-out, restarted by each byte).
    static constexpr int kTimeoutMs = 600000;
    // No turn runs longer than this, however often its stream sends a byte.
    static constexpr qint64 kTurnDeadlineMs = 600000;
    static constexpr int kHistorySent = 12;

    struct Services {
        UserDefaults &defaults;
        QNetworkAccessManager &network;
        // The stored access token, or nothing.
        std::function<std::optional<QString>()> accessToken;
        // The user's home folder (sent to the local agent server as "cwd").
        QString homePath;
        // The turns' deadline; none: Qt's timers.
        Scheduler *scheduler = nullptr;
        // Set: the settings each turn reads in place of `defaults` (the suite
        // installed at that moment, which a later installation replaces).
        std::function<UserDefaults &()> currentDefaults;
        // After a refusal of `usedToken`: the token to go once more with (a
        // renewal under way, or one asked for, has stored it); none when there
        // is no other. Unset: a refused turn fails at once.
        std::function<QCoro::Task<std::optional<QString>>(QString usedToken)> renewedToken;
    };

    explicit AgentLoopService(Services services, QObject *parent = nullptr);
    ~AgentLoopService() override;

    bool isRunning() const { return m_running > 0; }
    QList<AgentToolCall> activeToolCalls() const { return m_activeToolCalls; }

    void run(const QString &prompt, const QList<ChatMessage> &history, const QString &model, const QString &framework,
             AgentTurnHandlers handlers) override;
    void cancelTurns() override;
    static QString deadlineMessage();

    // The frameworks that go to the local agent server while it is chosen.
    static bool isLocalFramework(const QString &frameworkKey);
    // The messages sent: the last 12 that are not blank, then the prompt.
    static QJsonArray requestMessages(const QString &prompt, const QList<ChatMessage> &history);
    static QString systemPrompt();

    // The request of a turn: where it goes, whether to the local agent server,
    // its headers and body; not valid when the address is no http(s) address.
    struct TurnRequest {
        QString address;
        bool local = false;
        bool valid = false;
        QNetworkRequest request;
        QByteArray body;
    };
    static TurnRequest requestFor(const QString &prompt, const QList<ChatMessage> &history, const QString &model,
                                  const QString &framework, const UserDefaults &defaults,
                                  const std::optional<QString> &token, const QString &homePath);
    static QString localServerDownMessage();
    // A hosted turn refused again after the session's renewal (or without one).
    static QString signInAgainMessage(int status);

Q_SIGNALS:
    void isRunningChanged(bool running);
    void activeToolCallsChanged();

private:
    class Turn;
    friend class Turn;
    void turnEnded(Turn *turn);

    Services m_s;
    std::unique_ptr<QtScheduler> m_ownScheduler;
    QList<Turn *> m_turns;
    int m_running = 0;
    quint64 m_lastTurn = 0;
    QList<AgentToolCall> m_activeToolCalls;
};
