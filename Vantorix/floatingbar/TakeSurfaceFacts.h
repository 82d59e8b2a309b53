#pragma once
// What the take surfaces (the bar, the island, the glow) show of the dictation
// view model beyond its published properties: the take's mode, its translation
// target, the pending web command, the executed command's colour and the active
// recording's title. Read at each painted frame, so the views never look into
// the view model's take state or its parts.

#include "foundation/RecordingMode.h"
#include "foundation/VoiceCommand.h"

#include <QColor>
#include <QString>
#include <optional>

class ContentViewModel;

struct TakeSurfaceFacts {
    RecordingMode recordingMode = RecordingMode::Transcription;
    // The language a dictation take is translated to; none for chat takes.
    std::optional<QString> translationTarget;
    std::optional<VoiceCommand> pendingWebCommand;
    std::optional<QColor> executedCommandColor;
    std::optional<QString> activeRecordingTitle;

    bool isChat() const { return recordingMode == RecordingMode::ChatCompletion; }

    static TakeSurfaceFacts read(const ContentViewModel &viewModel);
};
