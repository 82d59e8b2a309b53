#pragma once
// The picture the field helper copies ("copy image <w> <h>"), drawn the same
// way by the test that checks what came of it: bands of colour that differ
// in every row and column, so a scaled or cropped copy does not compare equal.

#include <QImage>

namespace testsupport {

inline QImage helperImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256));
    return image;
}

} // namespace testsupport
