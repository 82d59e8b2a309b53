#pragma once
// The Auto Enter word limit of one target (an application or a site).

#include <QJsonObject>

struct AutoEnterWordLimit {
    // true: Return only for a text of at least `words` words;
    // false: only for a text of at most `words` words.
    bool atLeast = false;
    qint64 words = 0;

    // Both members are required; a missing or mistyped one throws json::DecodingError.
    static AutoEnterWordLimit fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    friend bool operator==(const AutoEnterWordLimit &, const AutoEnterWordLimit &) = default;
};
