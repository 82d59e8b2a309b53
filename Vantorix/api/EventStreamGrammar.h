#pragma once
// The two line grammars of the services' event streams.
//
// Agent grammar: "event:" (case-sensitive, at the very start) names the
// events that follow, its rest trimmed of blanks and tabs; "data:" carries a
// JSON object (its rest trimmed the same way) that is one event under the
// current name. Anything else, a payload that is no JSON object included, is
// ignored and changes nothing.
//
// Chat grammar: only "data: " with exactly one blank; the rest, untrimmed, is
// the payload. "event:" lines and "data:" without the blank are ignored.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

struct AgentStreamEvent {
    QString name;
    QJsonObject payload;
};

class AgentEventGrammar {
public:
    // The event the line makes, if any; an "event:" line changes the current name.
    std::optional<AgentStreamEvent> classify(const QByteArray &line);
    const QString &currentName() const { return m_name; }

private:
    QString m_name;
};

namespace EventStreamGrammar {
// The payload text of a chat data line, or nothing for any other line.
std::optional<QByteArray> chatDataPayload(const QByteArray &line);
}
