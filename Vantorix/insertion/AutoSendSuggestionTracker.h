#pragma once
// Counts the user's own Returns after dictation pastes, per application (or
// site): three within a minute, each within 2 s of its paste, make an offer.

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct AutoSendSuggestionTracker {
    std::optional<std::pair<QString, double>> pending; // app key, uptime of the paste
    QHash<QString, QList<double>> sends;

    // True when this send makes the offer. Clears `pending`.
    bool recordManualSend(const QString &appID, double at);
    // Drops sends more than 60 s before now.
    void prune(double now);
};
