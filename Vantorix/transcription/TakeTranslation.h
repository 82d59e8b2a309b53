#pragma once
// The language pair of one translated take: the language spoken ("auto" to
// detect it) and the language wanted.

#include <QJsonObject>
#include <QString>
#include <optional>

struct TakeTranslation {
    QString from;
    QString to;

    bool operator==(const TakeTranslation &) const = default;

    QJsonObject toJson() const { return QJsonObject{{"from", from}, {"to", to}}; }
    // Compact JSON text with exactly the members "from" and "to".
    std::optional<QString> jsonString() const;
};
