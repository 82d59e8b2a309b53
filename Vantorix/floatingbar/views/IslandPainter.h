#pragma once
// Drawing of the notch island: its outline, wings, slots and level glow for
// a phase, at a given opening (0 folded, 1 open) and time.

#include "floatingbar/LevelMeter.h"
#include "floatingbar/NotchIslandPhase.h"
#include "foundation/RecordingMode.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <limits>
#include <optional>

namespace islandpainter {

// The island's outline in a rectangle (y down): flared top corners of radius
// `top`, rounded bottom corners of radius `bottom`.
QPainterPath islandShape(const QRectF &rect, double top, double bottom);
// The island card's free outline: inset 6 pt at the sides, rounded by r.
QPainterPath freeCardShape(const QRectF &rect);

struct IslandSizes {
    double notchWidth = 185;
    double notchHeight = 32;
    double wing = 50;
    double edgeInset = 10;
    double openWidth = 0;
    double closedWidth = 0;
    double glowMaxWidth = 0;
};
IslandSizes sizes(std::optional<double> notchWidth, std::optional<double> notchHeight, NotchIslandPhase phase);

struct IslandScene {
    NotchIslandPhase phase = NotchIslandPhase::Listening;
    double openness = 0; // 0 folded … 1 open
    bool keyReleased = false;
    std::optional<double> level; // none: the glow breathes
    RecordingMode recordingMode = RecordingMode::Transcription;
    std::optional<QString> translationTarget;
    qint64 elapsedSeconds = 0;
    double referenceSeconds = 0; // for the breathing glow
    double writingSeconds = 0;
    // When the meter's bars are drawn, in monotonic ms (by default at their heights).
    qint64 meterMs = std::numeric_limits<qint64>::max();
    IslandSizes size;
};

QColor accent(RecordingMode mode, bool translated);
// "%d:%02d" of whole seconds; negative counts as 0.
QString elapsedText(qint64 seconds);

// Paints into a panel `panelWidth` wide whose top edge is the screen's.
void paint(QPainter &p, double panelWidth, const IslandScene &scene, const LevelMeter &meter);

} // namespace islandpainter
