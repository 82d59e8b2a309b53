#pragma once
// Where the parts of the word-limit editor go, from the widths of their texts:
// the mode word, 5 points, the value control (6 points of padding, a chevron,
// 4 points, the value at least 18 points wide, 4 points, a chevron, 6 points;
// size + 10 points tall), 5 points, the trailing word.

#include <QRectF>

namespace wordlimitlayout {

struct Parts {
    QRectF mode;
    QRectF value; // the whole value control (the drag and scroll surface)
    QRectF leftChevron, valueText, rightChevron;
    QRectF trailing; // empty without a trailing word
    QSizeF size;
};

Parts layout(double size, double modeWidth, double valueWidth, double chevronWidth, double trailingWidth);

} // namespace wordlimitlayout
