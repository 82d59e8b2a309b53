#pragma once
// RIFF/WAVE files of the stand-in: the ones it serves and the ones it reads
// from uploads.

#include <QByteArray>
#include <optional>

namespace devservice {

// A WAVE file of 16-bit mono PCM samples (little-endian) at `rate`.
QByteArray wavFile(const QByteArray &pcm16le, quint32 rate);
// Seconds of audio in a WAVE file, or nullopt when its header does not say.
std::optional<double> wavSeconds(const QByteArray &wav);
// The samples of a 16-bit mono PCM WAVE file at `rate` (resampled from the
// file's own rate); nullopt for any other file.
std::optional<QByteArray> wavSamples(const QByteArray &wav, quint32 rate);

} // namespace devservice
