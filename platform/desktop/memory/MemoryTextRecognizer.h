#pragma once
// Recognition in memory: what a frame reads is what the test says.

#include "platform/desktop/TextRecognizer.h"

#include <functional>

class MemoryTextRecognizer : public TextRecognizer {
public:
    RecognitionOutcome recognize(const QImage &image, double minimumTextHeight) override
    {
        ++calls;
        lastMinimumHeight = minimumTextHeight;
        if (outcomeFor)
            return outcomeFor(image);
        return outcome;
    }

    RecognitionOutcome outcome;
    std::function<RecognitionOutcome(const QImage &)> outcomeFor;
    int calls = 0;
    double lastMinimumHeight = 0;
};
