#pragma once
// Usage of the account, the current subscription and the plan prices.

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct VantorixUsageStatus {
    std::optional<qint64> transcriptions_used;
    std::optional<qint64> transcriptions_remaining;
    std::optional<qint64> words_used;
    std::optional<qint64> words_remaining;
    std::optional<QString> usage_unit;
    std::optional<qint64> usage_limit;
    std::optional<bool> is_premium;

    static VantorixUsageStatus fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixUsageStatus &) const = default;
};

struct VantorixSubscription {
    QString plan;
    std::optional<QString> managed_by;
    std::optional<bool> can_purchase;
    std::optional<QString> upgrade_url;

    static VantorixSubscription fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixSubscription &) const = default;
};

// Prices stay the strings the service wrote.
struct VantorixPlanPrice {
    QString plan;
    std::optional<bool> per_seat;
    std::optional<QString> monthly_price;
    std::optional<QString> yearly_price;
    std::optional<qint64> yearly_save_percent;

    static VantorixPlanPrice fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixPlanPrice &) const = default;
};

struct VantorixPlansResponse {
    QList<VantorixPlanPrice> plans;

    static VantorixPlansResponse fromJson(const QJsonObject &o);
    QJsonObject toJson() const;
    bool operator==(const VantorixPlansResponse &) const = default;
};
