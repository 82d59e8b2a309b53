#pragma once
// Reading an application's text from one frame when its accessibility tree
// gives none: the frame's size, and the recognised lines put in reading
// order (top to bottom, left to right within a band) and grouped into lines.

#include "platform/desktop/TextRecognizer.h"

#include <QList>
#include <QSize>
#include <QString>

#include <variant>

namespace recognition {

inline constexpr int kMaxCaptureDimension = 1800; // the longer side of a frame, in pixels
// Of the frame's height, measured on the line's box in frame pixels. On a 1×
// screen of 1920×1080 the frame is 1800×1012, so a line must be 12 pixels
// tall: a 9-point interface font (12 pixels from ascender to descender, less
// for a line without them) is at the limit and smaller text is left out,
// though the same text on a 2× screen is twice as tall and read.
inline constexpr double kMinimumTextHeight = 0.012;
inline constexpr double kOrderTolerance = 0.01; // normalised height
inline constexpr double kLineTolerance = 0.02; // normalised height
inline constexpr qint64 kFrameHoldMs = 1000; // a frame is taken one second after the capture starts

QString noTextMarker(); // "No text detected on screen"
// The capture's errors: code 1 no main display, 2 no frame, 3 no image buffer, 4 no image.
CaptureError error(int code);

// The frame's size for a display: the longer side at most 1800 pixels, each side at least 1.
QSize ocrCaptureSize(QSize display);

// Reading order, stable: a before b when their bottoms differ by more than
// 0.01 and a's is higher, or when they differ by 0.01 or less and a's left
// edge is smaller. The rule is no strict weak ordering (near ties do not
// chain), so this is an insertion sort that applies it pair by pair, never a
// library sort that would assume one.
void sortObservations(QList<TextObservation> &observations);
// Words whose bottoms differ from the previous word's by less than 0.02 share a line.
QStringList groupLines(const QList<TextObservation> &observations);
// The text of a recogniser's outcome: its lines joined by line feeds, the
// no-text marker when it gave no observations at all, or its error.
std::variant<QString, CaptureError> recognizedText(RecognitionOutcome outcome);

} // namespace recognition
