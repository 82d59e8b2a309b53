#pragma once
// The sound module's clip decoder: libmpg123 for an MP3 clip, libsndfile for a
// WAV clip. Part of vantorix_sound.so only.

#include "platform/audio/SoundBackend.h"

#include <memory>

// The clip decoded (its first block at least); null when it is not playable
// audio.
std::unique_ptr<SoundClip> decodeSoundClip(const QByteArray &encoded);
