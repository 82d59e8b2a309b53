#pragma once
// The words of the sidebar's quick row: the shortcuts button's tooltip and
// accessible value from the two push-to-talk shortcuts' keycaps and display
// strings, and the design tile's placement name and tooltip.

#include "floatingbar/FloatingBarPlacement.h"

#include <QString>
#include <QStringList>

namespace quickrowtexts {

QString placementName(FloatingBarPlacement placement);
// "Hold Menu to dictate, Menu Shift to chat. Click to change them in Settings › Shortcuts."
QString shortcutsTooltip(const QStringList &dictationKeycaps, const QStringList &chatKeycaps);
// "Dictation Menu, chat Menu+Shift"
QString shortcutsAccessibleValue(const QString &dictationDisplay, const QString &chatDisplay);
QString designTooltip(FloatingBarPlacement placement);

} // namespace quickrowtexts
