#include "api/EventStreamGrammar.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {
QByteArray trimmedBlanks(QByteArray text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && (text.at(start) == ' ' || text.at(start) == '\t'))
        ++start;
    while (end > start && (text.at(end - 1) == ' ' || text.at(end - 1) == '\t'))
        --end;
    return text.mid(start, end - start);
}
} // namespace

std::optional<AgentStreamEvent> AgentEventGrammar::classify(const QByteArray &line)
{
    if (line.startsWith("event:")) {
        m_name = QString::fromUtf8(trimmedBlanks(line.mid(6)));
        return std::nullopt;
    }
    if (!line.startsWith("data:"))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(trimmedBlanks(line.mid(5)), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return AgentStreamEvent{m_name, doc.object()};
}

namespace EventStreamGrammar {
std::optional<QByteArray> chatDataPayload(const QByteArray &line)
{
    if (!line.startsWith("data: "))
        return std::nullopt;
    return line.mid(6);
}
} // namespace EventStreamGrammar
