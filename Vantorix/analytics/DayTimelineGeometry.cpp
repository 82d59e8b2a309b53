#include "analytics/DayTimelineGeometry.h"

#include "analytics/TimeCardFormat.h"

#include <algorithm>

namespace daytimeline {

int startHour(const QList<Block> &blocks)
{
    if (blocks.isEmpty())
        return 0;
    qint64 first = blocks.first().s;
    for (const Block &b : blocks)
        first = std::min(first, b.s);
    return int(std::max<qint64>(0, first / 3600));
}

int endHour(const QList<Block> &blocks)
{
    if (blocks.isEmpty())
        return 0;
    qint64 last = blocks.first().e;
    for (const Block &b : blocks)
        last = std::max(last, b.e);
    return int(std::min<qint64>(24, (last + 3599) / 3600));
}

int hourCount(const QList<Block> &blocks)
{
    const int count = endHour(blocks) - startHour(blocks);
    return count >= 2 ? count : 1;
}

QStringList lanes(const QList<Block> &blocks)
{
    QStringList lanes;
    for (const Block &b : blocks) {
        const QString lane = b.platform.value_or(QString());
        if (!lanes.contains(lane))
            lanes << lane;
    }
    std::sort(lanes.begin(), lanes.end());
    return lanes;
}

QRectF blockRect(const QList<Block> &blocks, int i, double width, double hourHeight)
{
    const QStringList all = lanes(blocks);
    const Block &b = blocks.at(i);
    const double laneWidth = width / double(std::max<qsizetype>(1, all.size()));
    const int lane = std::max<qsizetype>(0, all.indexOf(b.platform.value_or(QString())));
    const double y = double(b.s - qint64(startHour(blocks)) * 3600) / 3600.0 * hourHeight;
    const double height = std::max(double(b.e - b.s) / 3600.0 * hourHeight, 2.0);
    return QRectF(lane * laneWidth, y, std::max(laneWidth - 4, 4.0), height);
}

QString blockLabel(const Block &block)
{
    QString joined = block.app;
    if (block.site)
        joined += QStringLiteral(" \u00B7 ") + *block.site;
    if (block.task)
        return *block.task + QStringLiteral(" \u2014 ") + joined;
    if (block.title)
        return joined + QStringLiteral(" \u2014 ") + *block.title;
    return joined;
}

QString tooltip(const Block &block)
{
    auto clock = [](qint64 seconds) {
        return QStringLiteral("%1:%2")
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg((seconds % 3600) / 60, 2, 10, QLatin1Char('0'));
    };
    return clock(block.s) + QStringLiteral("\u2013") + clock(block.e) + QStringLiteral(" \u00B7 ") + blockLabel(block);
}

int stableAppHash(const QString &text)
{
    quint32 h = 0;
    for (const char32_t scalar : text.toUcs4())
        h = (h * 31 + scalar) % 65536;
    return int(h);
}

QColor baseColor(const Block &block)
{
    if (block.category)
        if (const std::optional<QColor> c = timecard::categoryColor(block.category))
            return *c;
    if (block.category)
        return QColor(); // an unknown category: the secondary colour, as every unknown key
    return QColor::fromHsvF(float(stableAppHash(block.app) % 360) / 360.0f, 0.5f, 0.75f);
}

int labelLines(double height)
{
    if (height < 16)
        return 0;
    return height >= 30 ? 2 : 1;
}

} // namespace daytimeline
