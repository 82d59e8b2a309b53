#pragma once
// The hour grid of one day of recorded application use: which hours it
// shows, the lanes of the devices the blocks come from, where each block
// lies, its label, colour and tooltip. Blocks count seconds from the day's
// 00:00; nothing here converts time zones.

#include "analytics/core/TimeRecords.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace daytimeline {

using Block = TimeDayResponse::Block;

// The first hour shown: the earliest start's hour (0 without blocks).
int startHour(const QList<Block> &blocks);
// The hour the grid ends at: the latest end rounded up to an hour, at most 24.
int endHour(const QList<Block> &blocks);
// Hour rows drawn: at least one.
int hourCount(const QList<Block> &blocks);
// The devices' platforms, sorted; a block without one is in the "" lane.
QStringList lanes(const QList<Block> &blocks);
// Where block i lies in an area `width` wide.
QRectF blockRect(const QList<Block> &blocks, int i, double width, double hourHeight);
// "K — A · S", "A · S — T", "A".
QString blockLabel(const Block &block);
// "09:30–10:00 · label".
QString tooltip(const Block &block);
// 0 to 65535, the same for the same text on every machine.
int stableAppHash(const QString &text);
// The block's fill before its opacity: its category's colour, else a hue of its application.
QColor baseColor(const Block &block);
// Lines of label a block of that height shows: 0 below 16 points, 2 from 30.
int labelLines(double height);

} // namespace daytimeline
