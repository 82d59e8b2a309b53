#pragma once
// Text recognition with the tesseract library: the English model, no
// dictionaries, one thread; one observation per line of text. The engine is
// made on first use and kept; calls are serialised.

#include "platform/desktop/TextRecognizer.h"

#include <memory>
#include <mutex>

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
