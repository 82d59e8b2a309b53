#pragma once
// The recording quality presets, by their stored raw values.

#include <QString>
#include <optional>

class AudioQualityPreset {
public:
    enum Value { Compact16k, Standard24k, High44k, Hardware };

    constexpr AudioQualityPreset(Value v) : m_value(v) {}
    constexpr Value value() const { return m_value; }

    // Exactly "compact_16k", "standard_24k", "high_44k" or "hardware"; nothing otherwise.
    static std::optional<AudioQualityPreset> fromRawValue(const QString &raw);
    QString rawValue() const;

    friend constexpr bool operator==(AudioQualityPreset a, AudioQualityPreset b) { return a.m_value == b.m_value; }

private:
    Value m_value;
};
