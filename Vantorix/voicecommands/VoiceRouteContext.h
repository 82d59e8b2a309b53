#pragma once
// What the classifier is told about the moment of an utterance.

#include <QString>
#include <QStringList>
#include <optional>

struct VoiceRouteContext {
    QString frontmostApp;
    // The frontmost application's desktop id ("firefox", "google-chrome").
    QString frontmostBundleId;
    bool agentModeActive = false;
    std::optional<QString> previousUtterance;

    // The desktop id names one of the common browsers.
    bool frontmostIsWebBrowser() const
    {
        static const QStringList browsers = {QStringLiteral("chrome"),  QStringLiteral("safari"),
                                             QStringLiteral("firefox"), QStringLiteral("arc"),
                                             QStringLiteral("brave"),   QStringLiteral("edge")};
        const QString id = frontmostBundleId.toLower();
        for (const QString &b : browsers)
            if (id.contains(b))
                return true;
        return false;
    }
};
