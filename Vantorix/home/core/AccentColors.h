#pragma once
// The accent colours the desktop views share, in the light and the dark
// appearance; the dark value is used when the application's palette is dark.

#include <QColor>

enum class Appearance { Light, Dark };

// The appearance the application's palette matches best (a window colour
// darker than mid-grey counts as dark).
Appearance currentAppearance();

// The dark colour in the dark appearance, else the light one.
QColor appearanceColor(const QColor &dark, const QColor &light, Appearance appearance = currentAppearance());

// sRGB (0.14, 0.45, 0.95) light, (0.357, 0.608, 1.0) dark.
QColor accentBlue(Appearance appearance = currentAppearance());
// The same at opacity 0.12 (light) and 0.16 (dark).
QColor accentBlueWash(Appearance appearance = currentAppearance());

// The seven shared colours of the desktop pages: four fixed ones and three
// that follow the appearance (each made once; the appearance is chosen at each
// use).
namespace palette {
// sRGB (0.14, 0.45, 0.95) in both appearances.
QColor accentBlue();
QColor skyCyan();
QColor deepNavy();
QColor paleBlue();
// accentBlue() in the light appearance, (0.357, 0.608, 1.0) in the dark one.
QColor adaptiveBlue(Appearance appearance = currentAppearance());
// The same at its own alpha: 0.12 light, 0.16 dark.
QColor adaptiveBlueWash(Appearance appearance = currentAppearance());
QColor adaptiveAmber(Appearance appearance = currentAppearance());
} // namespace palette
