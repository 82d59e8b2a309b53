#pragma once
// Where the reader's flat panels go: the screen that shows most of a
// rectangle, and a bar centred at the top or bottom of an area, moved off
// the windows it must not cover. Screen space here: y grows upwards, a
// rectangle's top is its largest y.

#include <QList>
#include <QRectF>

#include <optional>

namespace readerplacement {

std::optional<int> screenIndex(const QRectF &rect, const QList<QRectF> &frames);
QRectF panelRect(bool atTop, const QList<QRectF> &avoid, double width, double height, const QRectF &area, double gap);

} // namespace readerplacement
