#include "floatingbar/TakeSurfaceFacts.h"

#include "pipeline/ContentViewModel.h"

TakeSurfaceFacts TakeSurfaceFacts::read(const ContentViewModel &viewModel)
{
    const TakeSession &take = viewModel.take();
    TakeSurfaceFacts f;
    f.recordingMode = take.currentRecordingMode;
    if (f.recordingMode == RecordingMode::Transcription)
        if (const auto translation = viewModel.effectiveTranslation())
            f.translationTarget = translation->to;
    f.pendingWebCommand = viewModel.pendingWebCommand();
    f.executedCommandColor = viewModel.executedCommandColor();
    f.activeRecordingTitle = take.activeRecordingTitle;
    return f;
}
