#pragma once
// How a step that acted on a transcript went, with the sentence to show.

#include <QString>

struct TranscriptOutcome {
    bool succeeded = false;
    QString message;
};
