#include "analytics/views/AppBarColor.h"

#include "settings/core/AppNameKeys.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace appbarcolor {

namespace {

QString trimmedName(const QString &name)
{
    qsizetype from = 0, to = name.size();
    const auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    while (from < to && blank(name.at(from)))
        ++from;
    while (to > from && blank(name.at(to - 1)))
        --to;
    return name.mid(from, to - from);
}

} // namespace

QString key(const QString &name)
{
    return trimmedName(name).toLower();
}

std::optional<QColor> dominantColor(const QImage &icon)
{
    if (icon.isNull())
        return std::nullopt;
    QImage bitmap(24, 24, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter p(&bitmap);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(0, 0, 24, 24), icon);
    }
    struct Bucket {
        double weight = 0, r = 0, g = 0, b = 0;
    };
    std::array<Bucket, 12> buckets{};
    int opaque = 0;
    for (int y = 0; y < 24; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(bitmap.constScanLine(y));
        for (int x = 0; x < 24; ++x) {
            const QRgb px = line[x];
            const double a = qAlpha(px) / 255.0;
            if (a <= 0.5)
                continue;
            const double r = std::min(1.0, qRed(px) / 255.0 / a);
            const double g = std::min(1.0, qGreen(px) / 255.0 / a);
            const double b = std::min(1.0, qBlue(px) / 255.0 / a);
            ++opaque;
            const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), c = hi - lo;
            if (!(hi > 0.3 && c / hi > 0.3))
                continue;
            double h = 0;
            if (hi == r)
                h = std::fmod((g - b) / c, 6.0);
            else if (hi == g)
                h = (b - r) / c + 2;
            else
                h = (r - g) / c + 4;
            if (h < 0)
                h += 6;
            const int bucket = std::min(11, int(h / 6.0 * 12));
            buckets[bucket].weight += c;
            buckets[bucket].r += r * c;
            buckets[bucket].g += g * c;
            buckets[bucket].b += b * c;
        }
    }
    if (opaque == 0)
        return std::nullopt;
    int best = 0;
    for (int i = 1; i < 12; ++i)
        if (buckets[i].weight > buckets[best].weight)
            best = i;
    const Bucket &top = buckets[best];
    if (top.weight / opaque <= 0.04)
        return std::nullopt;
    return QColor::fromRgbF(float(top.r / top.weight), float(top.g / top.weight), float(top.b / top.weight));
}

QColor Cache::colorFor(const QString &name)
{
    const QString k = key(name);
    if (const auto it = m_colors.constFind(k); it != m_colors.constEnd())
        return *it;
    const QString trimmed = trimmedName(name);
    const QImage image = m_icon ? m_icon(trimmed) : QImage();
    const QColor color = dominantColor(image).value_or(appnamekeys::placeholderColor(trimmed));
    m_colors.insert(k, color);
    return color;
}

} // namespace appbarcolor
