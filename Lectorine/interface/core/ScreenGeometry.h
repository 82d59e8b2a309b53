#pragma once
// Rectangles of the reader: the accessibility space (origin top left of the
// primary screen, y downwards) and the screen space of the reader's panel
// placement (origin bottom left, y upwards), and the scroll that keeps a
// spoken word in view.

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace screengeometry {

// The same rectangle in the other space, mirrored about the primary screen
// of the given height (0 without a screen). Flipping twice gives it back.
QRectF flipped(const QRectF &rect, double primaryScreenHeight);
// A rectangle of a plausible word's size: positive, under 1200 wide and
// under 200 high; larger boxes are lines or blocks.
bool isWordSized(const QRectF &rect);
// How far to scroll a view (accessibility space) so the word sits a quarter
// down it: none unless the word is below 78 % or above 4 % of the view, and
// none for a distance under 8.
std::optional<double> scrollDelta(const QRectF &word, const QRectF &view);
// Where a wheel may turn to scroll the reading: the column of the words read
// so far (the word alone when there is none yet) widened by 60 on each side,
// as high as the view, and inside it.
QRectF scrollBand(const QRectF &column, const QRectF &word, const QRectF &view);
// The wheel's steps for a scroll of `distance` (positive: the text moves up)
// when one step scrolls `pixelsPerStep`: whole steps only, rounded towards
// zero, so a wheel never scrolls further than asked, and at most 100.
int wheelSteps(double distance, double pixelsPerStep);

// The word highlight's frame over a word: 3 wider on each side, 1.5 higher
// at the top and the bottom.
QRectF highlightFrame(const QRectF &word);
// Whether the highlight slides (0.1 s) to its next frame rather than
// jumping: only while shown, forward along the same line (vertical centres
// less than 2 apart, the new left edge further right).
bool highlightSlides(bool shown, const QRectF &current, const QRectF &target);
// The part of a text's element that shows, usable to follow a word in: more
// than 40 high, or (a one-line field) at least as high as the word.
bool usableView(const QRectF &view, const QRectF &word);
// A word found in a view shows when the view, grown by 1 on every side,
// holds the word's centre.
bool wordShows(const QRectF &word, const QRectF &view);

// Where the "Read aloud" button of the given size goes next to a point (y
// down): its bottom 2 above the point, or its top 6 under the point when it
// would leave the top of the area; centred on the point and kept inside the
// area's left and right edges.
QPointF selectionButtonOrigin(const QPointF &point, const QSizeF &size, const QRectF &area);

} // namespace screengeometry
