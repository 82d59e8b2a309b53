#pragma once
// What one cloud synthesis gives: the MP3 stream (24 kHz, 48 kb/s, mono) and
// the time each word begins, as word indexes of the synthesized text.

#include <QByteArray>
#include <QList>

struct AzureMark {
    double ms = 0; // from the start of the audio
    int word = 0; // index among the text's words
    bool operator==(const AzureMark &) const = default;
};

struct AzureAudio {
    QByteArray data;
    QList<AzureMark> marks;
};
