#pragma once
// The agent stream "/vantorix/team-agent/stream" (the hosted route and the
// local agent server's, on the API port) and the workflows' answer route
// "/api/vantorix/workflows/runs/resume" on the web origin.
//
// A turn without a script runs one tool and gives a short answer; a scripted
// turn sends its steps as they are: events, raw bytes, pauses, a dropped
// connection, with the line ending of the script's choice and each line
// written in pieces when asked. A status above 399 refuses the turn.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

namespace devservice {

class DevService;

class AgentStandIn : public QObject {
    Q_OBJECT
public:
    struct Step {
        enum class Kind { Event, Raw, Pause, Drop };
        Kind kind = Kind::Event;
        QByteArray name; // Event: the "event:" name
        QJsonObject data; // Event: the "data:" object
        QByteArray raw; // Raw: sent as it is, with the line ending added
        int ms = 0; // Pause

        static Step event(const QByteArray &name, const QJsonObject &data = {})
        {
            return {Kind::Event, name, data, {}, 0};
        }
        static Step rawLine(const QByteArray &bytes) { return {Kind::Raw, {}, {}, bytes, 0}; }
        static Step pause(int ms) { return {Kind::Pause, {}, {}, {}, ms}; }
        static Step drop() { return {Kind::Drop, {}, {}, {}, 0}; }
    };
    struct Script {
        int status = 200; // above 399: refused, no stream
        QList<Step> steps;
        QByteArray lineEnd = "\n"; // "\r", "\n" or "\r\n"
        int splitEvery = 0; // > 0: each write carries at most this many bytes
    };
    struct Answer {
        QString origin; // "api" or "web"
        QJsonObject body;
    };

    explicit AgentStandIn(QObject *parent = nullptr) : QObject(parent) {}

    static AgentStandIn *install(DevService &service);

    void scriptTurn(const Script &script) { m_scripts.append(script); }
    // The turn given when nothing is scripted, for a question.
    static Script unscriptedTurn(const QString &question);
    // The answers the resume route took, in order.
    QList<Answer> answers() const { return m_answers; }
    // The next resume answers get this status (each one in turn) before the route answers 200.
    QList<int> resumeFailures;

private:
    QList<Script> m_scripts;
    QList<Answer> m_answers;
};

} // namespace devservice
