#pragma once
// Reference renders of views: a widget drawn offscreen at scale 1, kept as
// "<test folder in the build>/reference/<name>.png" for a person to look at,
// and a few questions a test asks of the picture's colours.

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace testsupport {

inline QImage renderReference(QWidget &widget, const QString &name)
{
    widget.ensurePolished();
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("reference"));
    image.save(dir.filePath(QStringLiteral("reference/") + name + QStringLiteral(".png")));
    return image;
}

// Each channel within tolerance.
inline bool isNearColour(QColor a, QColor b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The share of the picture's pixels near the colour.
inline double shareNear(const QImage &image, QColor colour, int tolerance = 12)
{
    if (image.isNull())
        return 0;
    qint64 near = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            near += isNearColour(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
    }
    return double(near) / (qint64(image.width()) * image.height());
}

} // namespace testsupport
