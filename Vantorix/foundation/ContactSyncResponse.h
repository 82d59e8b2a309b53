#pragma once
// The service's answer to a contacts upload.

#include <QJsonObject>

struct ContactSyncResponse {
    bool success = false;
    qint64 uploaded = 0;
    qint64 skipped = 0;
    qint64 total = 0;

    // Every key required; throws json::DecodingError.
    static ContactSyncResponse fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const ContactSyncResponse &, const ContactSyncResponse &) = default;
};
