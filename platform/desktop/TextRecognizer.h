#pragma once
// Text recognition over one frame: where text lies and what it reads, one
// observation per line of text. Blocking; runs away from the GUI thread.
//
// Implementations: linux/TesseractRecognizer and memory/MemoryTextRecognizer.

#include "platform/desktop/ScreenCapture.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <QMetaType>
#include <optional>

struct TextObservation {
    // Normalised to the image (0…1), origin at the bottom left: y is the bottom edge.
    QRectF box;
    std::optional<QString> candidate; // the best reading; none when there is none
    bool operator==(const TextObservation &) const = default;
};

struct RecognitionOutcome {
    std::optional<CaptureError> error;
    bool notObservations = false; // the recogniser gave something other than text observations
    QList<TextObservation> observations;
};

class TextRecognizer {
public:
    virtual ~TextRecognizer() = default;
    // minimumTextHeight: the smallest text recognised, as a share of the image's height.
    virtual RecognitionOutcome recognize(const QImage &image, double minimumTextHeight) = 0;
};

// A run without a display recognises no text: every frame reads nothing.
class NoTextRecognition : public TextRecognizer {
public:
    RecognitionOutcome recognize(const QImage &, double) override { return {}; }
};

Q_DECLARE_METATYPE(TextObservation)
