#include "insertion/views/WordLimitLayout.h"

#include <algorithm>

namespace wordlimitlayout {

Parts layout(double size, double modeWidth, double valueWidth, double chevronWidth, double trailingWidth)
{
    Parts p;
    const double height = size + 10;
    double x = 0;
    p.mode = QRectF(x, 0, modeWidth, height);
    x += modeWidth + 5;
    const double valueText = std::max(18.0, valueWidth);
    const double controlWidth = 6 + chevronWidth + 4 + valueText + 4 + chevronWidth + 6;
    p.value = QRectF(x, 0, controlWidth, height);
    p.leftChevron = QRectF(x + 6, 0, chevronWidth, height);
    p.valueText = QRectF(p.leftChevron.right() + 4, 0, valueText, height);
    p.rightChevron = QRectF(p.valueText.right() + 4, 0, chevronWidth, height);
    x += controlWidth;
    if (trailingWidth > 0) {
        x += 5;
        p.trailing = QRectF(x, 0, trailingWidth, height);
        x += trailingWidth;
    }
    p.size = QSizeF(x, height);
    return p;
}

} // namespace wordlimitlayout
