#pragma once
// The preview window of a history entry: whether an entry gets one, the
// card's ideal size for texts and files, the window's size for images, and
// where it goes beside the panel (screens' y-up space).

#include "Holdwell/store/core/ClipboardItem.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace previewgeometry {

// Short single-line texts (under 41 characters once trimmed, no line feed) get none.
bool wantsPreview(const ClipboardItem &item);
// The card's ideal width and height of a text, rich-text or file entry.
double idealWidth(const ClipboardItem &item);
double idealHeight(const ClipboardItem &item);
// The largest height for this kind of entry on a work area.
double heightLimit(ClipboardContentType type, const QRectF &workArea);
// The window's size: images by their size in points (when they can be
// read), everything else by the card's fitting size.
QSizeF windowSize(const ClipboardItem &item, const std::optional<QSizeF> &imageSize, const QSizeF &fittingSize,
                  const QRectF &workArea);
// Beside the anchor's x (right of it when it fits, else left), centred on the
// pointer's height, 4 points inside the work area.
QPointF origin(const QSizeF &size, double anchorX, const QPointF &pointer, const QRectF &workArea);

} // namespace previewgeometry
