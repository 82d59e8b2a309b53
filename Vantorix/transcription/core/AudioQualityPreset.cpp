#include "transcription/core/AudioQualityPreset.h"

std::optional<AudioQualityPreset> AudioQualityPreset::fromRawValue(const QString &raw)
{
    for (const Value v : {Compact16k, Standard24k, High44k, Hardware})
        if (AudioQualityPreset(v).rawValue() == raw)
            return AudioQualityPreset(v);
    return std::nullopt;
}

QString AudioQualityPreset::rawValue() const
{
    switch (m_value) {
    case Compact16k:
        return QStringLiteral("compact_16k");
    case Standard24k:
        return QStringLiteral("standard_24k");
    case High44k:
        return QStringLiteral("high_44k");
    case Hardware:
        return QStringLiteral("hardware");
    }
    return QString();
}
