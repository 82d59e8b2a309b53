#include "insertion/AutoSendSuggestionTracker.h"

void AutoSendSuggestionTracker::prune(double now)
{
    for (auto it = sends.begin(); it != sends.end();) {
        it->removeIf([now](double t) { return t < now - 60.0; });
        it = it->isEmpty() ? sends.erase(it) : std::next(it);
    }
}

bool AutoSendSuggestionTracker::recordManualSend(const QString &appID, double at)
{
    prune(at);
    if (!pending)
        return false;
    const auto [pendingApp, pendingTime] = *pending;
    pending.reset();
    if (pendingApp != appID || at < pendingTime || at - pendingTime > 2.0)
        return false;
    QList<double> &list = sends[appID];
    list << at;
    if (list.size() >= 3) {
        sends.remove(appID);
        return true;
    }
    return false;
}
