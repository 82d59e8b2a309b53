#include "clipboard/PreviewGeometry.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace previewgeometry {

namespace {
struct TextShape {
    qsizetype lines = 1;
    qsizetype longest = 0;
    qsizetype characters = 0;
};

TextShape shapeOf(const ClipboardItem &item)
{
    const QString text = item.textContent.value_or(QString());
    // Every line break counts, so an empty text is one empty line.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|[\n\r\u2028\u2029\u0085\u000b\u000c]"));
    const QStringList lines = text.split(kLineBreak);
    TextShape shape;
    shape.lines = lines.size();
    for (const QString &line : lines)
        shape.longest = std::max(shape.longest, line.size());
    shape.characters = text.size();
    return shape;
}

bool isText(const ClipboardItem &item)
{
    return item.contentType == ClipboardContentType::Text || item.contentType == ClipboardContentType::RichText;
}
} // namespace

bool wantsPreview(const ClipboardItem &item)
{
    if (!isText(item))
        return true;
    const QString trimmed = item.textContent.value_or(QString()).trimmed();
    return trimmed.size() >= 41 || trimmed.contains(QLatin1Char('\n'));
}

double idealWidth(const ClipboardItem &item)
{
    if (item.contentType == ClipboardContentType::FileURL)
        return 320;
    const TextShape s = shapeOf(item);
    if (s.lines > 15 || s.longest > 80)
        return 380;
    return std::min(std::max(double(s.longest) * 7.5 + 40, 220.0), 360.0);
}

double idealHeight(const ClipboardItem &item)
{
    if (item.contentType == ClipboardContentType::FileURL)
        return 90;
    const TextShape s = shapeOf(item);
    if (s.lines <= 3 && s.characters < 150)
        return 80;
    if (s.lines > 10 || s.characters >= 500)
        return std::min(double(s.lines) * 18 + 50, 350.0);
    return std::min(double(s.lines) * 20 + 50, 200.0);
}

double heightLimit(ClipboardContentType type, const QRectF &workArea)
{
    switch (type) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        return 360;
    case ClipboardContentType::FileURL:
        return 120;
    case ClipboardContentType::Image:
        break;
    }
    return std::min(900.0, workArea.height() - 40);
}

QSizeF windowSize(const ClipboardItem &item, const std::optional<QSizeF> &imageSize, const QSizeF &fittingSize,
                  const QRectF &workArea)
{
    const double limit = heightLimit(item.contentType, workArea);
    if (item.contentType == ClipboardContentType::Image && imageSize && imageSize->width() > 0
        && imageSize->height() > 0) {
        const double w = imageSize->width();
        const double h = imageSize->height();
        const double aspect = w / h;
        const double widthLimit = std::min(workArea.width() / 2, 720.0);
        if (aspect > 1) {
            const double width = std::min(std::max(w, 480.0), widthLimit);
            return {width, std::min(width / aspect + 40, limit)};
        }
        const double height = std::min(std::max(h, 400.0), limit);
        return {std::min(std::max(aspect * (height - 40) + 24, 360.0), widthLimit), height};
    }
    return {std::min(fittingSize.width(), 720.0), std::min(std::max(fittingSize.height(), 60.0), limit)};
}

QPointF origin(const QSizeF &size, const QRectF &panel, const QPointF &pointer, const QRectF &workArea)
{
    constexpr double gap = 6;
    const double roomRight = workArea.right() - panel.right() - gap;
    const double roomLeft = panel.left() - workArea.left() - gap;
    const bool right = size.width() <= roomRight || (size.width() > roomLeft && roomRight >= roomLeft);
    double x = right ? panel.right() + gap : panel.left() - size.width() - gap;
    double y = pointer.y() - size.height() / 2;
    x = std::max(workArea.left() + 4, std::min(x, workArea.right() - size.width() - 4));
    y = std::max(workArea.top() + 4, std::min(y, workArea.bottom() - size.height() - 4));
    return {x, y};
}

} // namespace previewgeometry
