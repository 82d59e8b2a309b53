#pragma once
// How a text is read aloud: its sentences, and how long each is heard.

#include <QString>
#include <QStringList>

#include <optional>

namespace speechtext {
// The text cut after ".", "!", "?" and ":" (line feeds read as spaces), runs of
// short sentences joined to at least 28 characters; never empty (a blank text
// is its only entry).
QStringList splitSentences(const QString &text);
// The length of an audio file in seconds; none when it cannot be read.
std::optional<double> audioDuration(const QString &file);
// The file's length, else 2.7 words a second, at least 0.8 s.
double spokenDuration(const QString &text, const QString &file);
}
