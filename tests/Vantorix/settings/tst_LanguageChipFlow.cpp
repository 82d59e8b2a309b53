// Greedy line breaking of the language chips, and what the flow reports.

#include "settings/LanguageChipFlow.h"
#include "support/TestRunner.h"

#include <QTest>

using ChipLines = QList<QList<int>>;
Q_DECLARE_METATYPE(ChipLines)

class LanguageChipFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<double>("width"); // negative: no proposed width
        QTest::addColumn<ChipLines>("lines");
        QTest::addColumn<QSizeF>("size");
        const QList<QSizeF> three{{50, 20}, {60, 20}, {70, 20}};
        QTest::newRow("third starts a line") << three << 120.0 << ChipLines{{0, 1}, {2}} << QSizeF(120, 46);
        QTest::newRow("exact fit stays") << three << 116.0 << ChipLines{{0, 1}, {2}} << QSizeF(116, 46);
        QTest::newRow("one short") << three << 115.9 << ChipLines{{0}, {1}, {2}} << QSizeF(115.9, 72);
        QTest::newRow("no width: one line") << three << -1.0 << ChipLines{{0, 1, 2}} << QSizeF(192, 20);
        QTest::newRow("width 0: a line each") << three << 0.0 << ChipLines{{0}, {1}, {2}} << QSizeF(0, 72);
        QTest::newRow("none") << QList<QSizeF>{} << 120.0 << ChipLines{} << QSizeF(120, 0);
        QTest::newRow("none, no width") << QList<QSizeF>{} << -1.0 << ChipLines{} << QSizeF(0, 0);
        QTest::newRow("wider than the line: alone")
            << QList<QSizeF>{{30, 20}, {200, 20}, {30, 20}} << 100.0 << ChipLines{{0}, {1}, {2}} << QSizeF(100, 72);
        QTest::newRow("tallest sets the line")
            << QList<QSizeF>{{30, 10}, {30, 24}, {80, 12}} << 70.0 << ChipLines{{0, 1}, {2}} << QSizeF(70, 42);
    }
    void lines()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(double, width);
        QFETCH(ChipLines, lines);
        QFETCH(QSizeF, size);
        const LanguageChipFlow flow{6};
        const auto proposed = width < 0 ? std::nullopt : std::optional<double>(width);
        ChipLines got;
        for (const auto &row : flow.rows(sizes, proposed.value_or(std::numeric_limits<double>::infinity())))
            got.append(row.indices);
        QCOMPARE(got, lines);
        QCOMPARE(flow.size(sizes, proposed), size);
    }

    void placesLeftAlignedAtTheTopOfEachLine()
    {
        const LanguageChipFlow flow{6};
        const QList<QSizeF> sizes{{50, 20}, {60, 10}, {70, 20}};
        const QList<QPointF> at = flow.placements(sizes, QRectF(10, 5, 120, 100));
        QCOMPARE(at, (QList<QPointF>{{10, 5}, {66, 5}, {10, 31}}));
    }
};

VANTORIX_TEST(LanguageChipFlowTest)
#include "tst_LanguageChipFlow.moc"
