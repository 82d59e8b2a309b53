#pragma once
// Where the cloud voice is reached for a region: the public cloud's regional
// hosts (the region is the host's first label), or, for tests and local runs,
// a loopback origin given on the command line, under which each region is
// the first path segment.

#include <QString>
#include <QUrl>

#include <optional>

struct AzureEndpoints {
    std::optional<QUrl> localOrigin; // http://127.0.0.1:<port>, loopback only

    // Only a loopback http origin is taken; anything else leaves the public hosts.
    static AzureEndpoints fromLocalOrigin(const QString &origin);

    // Invalid when the region makes no address.
    QUrl tokenUrl(const QString &region) const;
    QUrl synthesisUrl(const QString &region) const;
};
