#pragma once
// The browser-automation server's answer to one task, and its one-line
// summary for the user.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct BridgeRunResult {
    QString status = QStringLiteral("unknown");
    std::optional<QString> error;
    int elapsedMs = 0;
    std::optional<QString> url;
    std::optional<QString> title;
    QStringList steps;

    static BridgeRunResult fromJson(const QJsonObject &object);
    // "Done in 3 steps · Flights", "Already there: <url>", the error alone …
    QString summary() const;
};
