#pragma once
// The key of a JSON object whose member names are not fixed in advance.

#include <QString>
#include <optional>

struct DynamicKey {
    QString stringValue;
    std::optional<int> intValue; // only when made from an integer

    static DynamicKey fromString(const QString &s) { return DynamicKey{s, std::nullopt}; }
    static DynamicKey fromInt(int i) { return DynamicKey{QString::number(i), i}; }

    friend bool operator==(const DynamicKey &, const DynamicKey &) = default;
};
