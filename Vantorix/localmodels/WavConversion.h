#pragma once
// Any audio file libsndfile reads, as the 16 kHz mono 16-bit WAV file a
// recognition daemon reads.

#include <QString>

#include <optional>

namespace wavconversion {
// Writes the converted file into `folder` ("vx_asr_<uuid>.wav") and returns its
// path; none when the input cannot be read or the output not written (nothing
// is left behind then). Channels are averaged; other rates are resampled.
std::optional<QString> toWav16kMono(const QString &input, const QString &folder);
}
