#pragma once
// Puts a dictation view model's published take state where a view's test
// needs it (recording, waiting, a level, a text …) without running a take. In
// the program only the view model's own parts change this state.

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationFeedback.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/DictationSession.h"
#include "pipeline/TakeStatus.h"

class TakeStateDriver {
public:
    explicit TakeStateDriver(ContentViewModel &vm) : m_vm(vm) {}

    // The take's plain state, writable (a test puts a take's file, mode or
    // pending request in place without running the take).
    static TakeSession &take(ContentViewModel &vm) { return vm.m_take; }

    void setIsRecording(bool on) { m_vm.m_status->setIsRecording(on); }
    void setIsTranscribing(bool on) { m_vm.m_status->setIsTranscribing(on); }
    void setAudioLevel(float level) { m_vm.m_status->setAudioLevel(level); }
    void setTranscriptionText(const QString &text) { m_vm.m_status->setTranscriptionText(text); }
    void setIsActiveRecordingMode(bool on) { m_vm.m_status->setIsActiveRecordingMode(on); }
    void setExecutedCommandIcon(const QString &icon) { m_vm.m_feedback->setExecutedCommandIcon(icon); }
    void setAccessibilityGranted(bool granted) { m_vm.m_session->setAccessibilityGranted(granted); }

private:
    ContentViewModel &m_vm;
};
