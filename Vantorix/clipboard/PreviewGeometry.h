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
// Beside the history panel, never over it while there is room: right of the
// panel when the window fits there, else left of it when it fits there, else
// on the side with more room; centred on the pointer's height, 4 points
// inside the work area. (A preview laid over the panel lies under the
// pointer: the row loses the pointer and the preview goes at once.)
QPointF origin(const QSizeF &size, const QRectF &panel, const QPointF &pointer, const QRectF &workArea);

} // namespace previewgeometry
