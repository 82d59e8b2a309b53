#pragma once
// The signed-in user's profile ("/vantorix/user/me").

#include <QJsonObject>
#include <QString>
#include <optional>

struct UserProfile {
    QString id;
    QString email;
    std::optional<QString> device_id;
    std::optional<qint64> tested_typing_wpm;
    std::optional<QString> first_name;
    std::optional<QString> last_name;
    std::optional<QString> profile_pic;

    static UserProfile fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const UserProfile &) const = default;
};
