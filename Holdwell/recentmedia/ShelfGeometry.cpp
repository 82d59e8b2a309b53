#include "Holdwell/recentmedia/ShelfGeometry.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace shelfgeometry {

double panelHeight(int count)
{
    const int n = std::max(count, 0);
    return kTileSize * n + kTileGap * std::max(n - 1, 0) + 2 * kPadding;
}

QRectF panelFrame(const QRectF &workArea, int count)
{
    return QRectF(workArea.x(), workArea.y(), kColumnWidth, panelHeight(count));
}

QRectF tileRect(const QRectF &panel, int index, int count)
{
    return QRectF(panel.x() + kPadding, panel.y() + kPadding + (count - 1 - index) * (kTileSize + kTileGap), kTileSize,
                  kTileSize);
}

int tilesThatFit(double workAreaHeight)
{
    return std::max(0, int(std::floor((workAreaHeight - 2 * kPadding + kTileGap) / (kTileSize + kTileGap))));
}

double tileOpacity(double dragOffset)
{
    if (dragOffset >= 0)
        return 1;
    return 1 - std::min(std::abs(dragOffset) / 140, 0.85);
}

double progressArc(double progress)
{
    return std::max(std::min(progress, 1.0), 0.04);
}

QRectF dragImageFrame(const QSizeF &image, const QRectF &view)
{
    if (!(image.width() > 0 && image.height() > 0))
        return view;
    const double s = std::min(view.width() / image.width(), view.height() / image.height());
    const QSizeF size(image.width() * s, image.height() * s);
    const QPointF c = view.center();
    return QRectF(c.x() - size.width() / 2, c.y() - size.height() / 2, size.width(), size.height());
}

QSizeF previewSize(PreviewContent content)
{
    switch (content) {
    case PreviewContent::Image:
        return {444, 490};
    case PreviewContent::Text:
        return {440, 434};
    case PreviewContent::Other:
        break;
    }
    return {320, 120};
}

QPointF previewOrigin(const QSizeF &size, const QRectF &v, const QPointF &pointer)
{
    const double w = size.width(), h = size.height();
    const double minX = v.x(), maxX = v.x() + v.width(), minY = v.y(), maxY = v.y() + v.height();
    double x = minX + 14;
    if (x + w > maxX - 8)
        x = maxX - w - 8;
    double y = minY + 104;
    if (y + h > maxY - 8)
        y = pointer.y() - h / 2;
    // Where the bounds cross, the lower one wins.
    x = std::max(minX + 8, std::min(maxX - w - 8, x));
    y = std::max(minY + 8, std::min(maxY - h - 8, y));
    return {x, y};
}

double menuHeight(double fitting)
{
    return std::clamp(fitting, kMenuMinHeight, kMenuMaxHeight);
}

QPointF menuOrigin(double h, const QRectF &v, const std::optional<QRectF> &shelf, const QPointF &pointer)
{
    const double minX = v.x(), maxX = v.x() + v.width(), minY = v.y(), maxY = v.y() + v.height();
    double x = shelf ? shelf->x() + shelf->width() + 8 : minX + 102;
    if (x + kMenuWidth > maxX - 8)
        x = maxX - kMenuWidth - 8;
    double y = std::min(maxY - h - 8, pointer.y() - h + 44);
    x = std::max(x, minX + 8);
    y = std::max(y, minY + 8);
    return {x, y};
}

std::optional<QColor> projectColour(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString s = *text;
    // Spaces and tabs around it, then one leading "#".
    while (!s.isEmpty() && (s.front() == QLatin1Char(' ') || s.front() == QLatin1Char('\t')))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == QLatin1Char(' ') || s.back() == QLatin1Char('\t')))
        s.chop(1);
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.size() != 6 && s.size() != 8)
        return std::nullopt;
    for (QChar c : std::as_const(s))
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const quint32 v = s.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    if (s.size() == 6)
        return QColor::fromRgb((v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff, 255);
    return QColor::fromRgb((v >> 24) & 0xff, (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
}

} // namespace shelfgeometry
