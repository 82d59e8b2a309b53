#pragma once
// The kind of a take: dictated text, or a request to the chat model.

#include <QString>

enum class RecordingMode { Transcription, ChatCompletion };

// The case name, for log lines ("transcription", "chatCompletion").
inline QString recordingModeName(RecordingMode mode)
{
    return mode == RecordingMode::Transcription ? QStringLiteral("transcription") : QStringLiteral("chatCompletion");
}
