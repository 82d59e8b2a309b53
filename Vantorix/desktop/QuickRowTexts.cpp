#include "desktop/QuickRowTexts.h"

namespace quickrowtexts {

QString placementName(FloatingBarPlacement placement)
{
    switch (placement) {
    case FloatingBarPlacement::Bottom:
        return QStringLiteral("Floating");
    case FloatingBarPlacement::Glow:
        return QStringLiteral("Glow");
    case FloatingBarPlacement::Notch:
        break;
    }
    return QStringLiteral("Island");
}

QString shortcutsTooltip(const QStringList &dictationKeycaps, const QStringList &chatKeycaps)
{
    return QStringLiteral("Hold ") + dictationKeycaps.join(QLatin1Char(' ')) + QStringLiteral(" to dictate, ")
        + chatKeycaps.join(QLatin1Char(' '))
        + QString::fromUtf8(" to chat. Click to change them in Settings › Shortcuts.");
}

QString shortcutsAccessibleValue(const QString &dictationDisplay, const QString &chatDisplay)
{
    return QStringLiteral("Dictation ") + dictationDisplay + QStringLiteral(", chat ") + chatDisplay;
}

QString designTooltip(FloatingBarPlacement placement)
{
    return QStringLiteral("Design: ") + placementName(placement)
        + QString::fromUtf8(". Click to choose another in Settings › General.");
}

} // namespace quickrowtexts
