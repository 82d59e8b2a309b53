#pragma once
// What a browser speech route reports: a request started, a word (a UTF-16
// offset inside one of its chunks), a chunk ended (the last one or not), a
// failure with its sentence, or the route closed.

#include <QString>

struct SpeechLinkEvent {
    enum class Kind { Started, Word, Ended, Failed, Closed };
    Kind kind = Kind::Started;
    QString id;
    int chunk = 0;
    int charIndex = 0;
    bool last = false;
    QString message;
};
