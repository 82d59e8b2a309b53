#pragma once
// Lays chips out like words in a paragraph: left to right, a new line when
// the next chip would not fit, every chip at its own ideal size. Lines are
// left-aligned and chips sit at the top of their line.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

struct LanguageChipFlow {
    struct Row {
        QList<int> indices;
        double width = 0;
        double height = 0;
    };

    double spacing = 6;

    // Greedy lines for the children's ideal sizes. A line's first child never
    // moves on, so one wider than maxWidth is alone on its line.
    QList<Row> rows(const QList<QSizeF> &sizes, double maxWidth) const;
    // The size the flow needs: the proposed width when there is one (else the
    // widest line), the lines' heights with spacing between them.
    QSizeF size(const QList<QSizeF> &sizes, std::optional<double> proposedWidth) const;
    // Each child's top-left corner within bounds, in child order.
    QList<QPointF> placements(const QList<QSizeF> &sizes, const QRectF &bounds) const;
};
