#pragma once
// Text recognition with the tesseract library: the English model, no
// dictionaries, one thread; one observation per line of text. A frame of
// small text is read at twice its size. The engine is made on first use and
// kept; calls are serialised.

#include "platform/desktop/TextRecognizer.h"

#include <QList>

#include <memory>
#include <mutex>

namespace tesseractrecognizer {
// Text lines lower than this (in pixels, as the layout finds their boxes)
// are read from the frame scaled to twice its size.
constexpr int kSmallTextPixels = 13;
// Whether most of the lines (the median) are that small.
bool mostlySmallText(QList<int> lineHeights);
} // namespace tesseractrecognizer

class TesseractRecognizer : public TextRecognizer {
public:
    TesseractRecognizer();
    ~TesseractRecognizer() override;

    RecognitionOutcome recognize(const QImage &image, double minimumTextHeight) override;

    struct Engine;

private:
    std::mutex m_mutex;
    std::unique_ptr<Engine> m_engine;
};
