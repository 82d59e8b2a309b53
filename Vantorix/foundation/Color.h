#pragma once
// A display colour from hexadecimal text: "#RRGGBB" or "RRGGBB", surrounding
// white space trimmed, sRGB, full opacity; nothing for any other text.

#include <QColor>
#include <QString>
#include <optional>

std::optional<QColor> colorFromHex(const QString &hex);
