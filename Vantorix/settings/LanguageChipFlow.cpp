#include "settings/LanguageChipFlow.h"

#include <algorithm>
#include <limits>

QList<LanguageChipFlow::Row> LanguageChipFlow::rows(const QList<QSizeF> &sizes, double maxWidth) const
{
    QList<Row> result;
    Row current;
    for (int i = 0; i < sizes.size(); ++i) {
        const double w = sizes[i].width();
        const double h = sizes[i].height();
        const double candidate = current.indices.isEmpty() ? w : current.width + spacing + w;
        if (!current.indices.isEmpty() && candidate > maxWidth) {
            result.append(current);
            current = Row{{i}, w, h};
            continue;
        }
        current.indices.append(i);
        current.width = candidate;
        current.height = std::max(current.height, h);
    }
    if (!current.indices.isEmpty())
        result.append(current);
    return result;
}

QSizeF LanguageChipFlow::size(const QList<QSizeF> &sizes, std::optional<double> proposedWidth) const
{
    const QList<Row> lines = rows(sizes, proposedWidth.value_or(std::numeric_limits<double>::infinity()));
    double height = 0;
    double widest = 0;
    for (const Row &row : lines) {
        height += row.height;
        widest = std::max(widest, row.width);
    }
    if (!lines.isEmpty())
        height += spacing * double(lines.size() - 1);
    return QSizeF(proposedWidth.value_or(widest), height);
}

QList<QPointF> LanguageChipFlow::placements(const QList<QSizeF> &sizes, const QRectF &bounds) const
{
    QList<QPointF> at(sizes.size());
    double y = bounds.top();
    for (const Row &row : rows(sizes, bounds.width())) {
        double x = bounds.left();
        for (int i : row.indices) {
            at[i] = QPointF(x, y);
            x += sizes[i].width() + spacing;
        }
        y += row.height + spacing;
    }
    return at;
}
