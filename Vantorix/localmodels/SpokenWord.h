#pragma once
// A token of a text as a local voice spoke it: its text (as the voice read
// it, punctuation left off) and when it is heard, in seconds of the audio.

#include <QString>

struct SpokenWord {
    QString text;
    double start = 0;
    double end = 0;
    bool operator==(const SpokenWord &) const = default;
};
