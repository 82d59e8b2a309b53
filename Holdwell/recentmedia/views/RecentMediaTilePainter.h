#pragma once
// Draws one shelf tile: the thumbnail (cropped to fill) or its placeholder, a
// file's name over a file's preview, the save state's overlay (the progress
// ring, the warning, the check), the border (bright while its preview or menu
// is open), and the dismiss button.

#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace recentmediatile {

struct Look {
    QImage preview; // none: the placeholder
    ClipboardSaveState saveState;
    bool active = false;
    bool dismissButton = false;
    double opacity = 1;
    double scale = 1; // entering: from 0.85, anchored at the bottom edge
};

// The dismiss button's rectangle for a tile's rectangle (y down).
QRectF dismissButtonRect(const QRectF &tile);
void paint(QPainter &p, const QRectF &tile, const ClipboardItem &item, const Look &look);
// The progress ring alone (a 30 × 30 ring in the rectangle).
void paintProgress(QPainter &p, const QRectF &rect, double progress);

} // namespace recentmediatile
