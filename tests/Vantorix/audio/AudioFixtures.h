#pragma once
// Audio made at test time: speech from espeak-ng and noise from sox (with -R,
// so every run gets the same bytes), read back as float buffers.

#include "platform/audio/AudioInput.h"

#include <QString>
#include <QStringList>

namespace fixtures {

// True when espeak-ng and sox are installed.
bool toolsAvailable();
// Runs a tool in `dir`; false when it fails.
bool run(const QString &dir, const QString &program, const QStringList &args);
// 48 kHz mono 16-bit speech, padded with `pad` seconds of silence each side.
QString speechWav(const QString &dir, const QString &text, double pad = 0.5);
// Speech that a recogniser is to hear word for word: flite's kal16 voice,
// 16 kHz mono 16-bit, padded with 0.3 s before and 0.5 s after. Empty when
// flite or sox is missing.
QString recognisableSpeechWav(const QString &dir, const QString &text);
// 48 kHz mono: a 120 Hz hum plus white noise.
QString noiseWav(const QString &dir, double seconds, double volume = 0.05);
// `a` and `b` mixed.
QString mixWav(const QString &dir, const QString &a, const QString &b, const QString &name);
// The whole file as one buffer (empty on failure).
AudioBuffer readWav(const QString &path);
// A sine at `hz`, `seconds` long.
AudioBuffer sine(double seconds, double rate = 48000, int channels = 1, double hz = 440, float amp = 0.3f);
// Cuts a buffer into tap-sized pieces.
QList<AudioBuffer> split(const AudioBuffer &whole, int framesPerBuffer = 4096);

} // namespace fixtures
