#pragma once
// The signed-in session as the service describes it, and the answer of the
// e-mail code check.

#include <QJsonObject>
#include <QString>
#include <optional>

struct VantorixConnectSession {
    bool success = false;
    QString access_token;
    QString user_id;
    std::optional<QString> email;
    std::optional<bool> is_academic;
    std::optional<bool> is_premium;
    std::optional<QString> company_id;

    static VantorixConnectSession fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixConnectSession &) const = default;
};

// The answer of "/vantorix/auth/email/verify" (decoded only).
struct EmailSignInAnswer {
    QString access_token;
    QString user_id;
    std::optional<QString> email;
    std::optional<QString> company_id;

    static EmailSignInAnswer fromJson(const QJsonObject &o);
    bool operator==(const EmailSignInAnswer &) const = default;
};
