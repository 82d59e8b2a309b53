#pragma once
// A text spoken into a WAV file, with the times of its words where the voice
// gives them (none: it does not).

#include "localmodels/SpokenWord.h"

#include <QList>
#include <QString>

struct TimedSpeech {
    QString file;
    QList<SpokenWord> words;
};
