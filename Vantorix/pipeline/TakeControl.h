#pragma once
// The shell's handlers of the dictation keys: a press checks the microphone
// and starts a take (closing a previous take's tail first), a release hands
// the key-release time to the view model, the cancel key cancels a capture or
// a pending transcription. Also the cached model list the view model starts
// with.

#include "transcription/TranscriptionModel.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class ContentViewModel;

class TakeControl : public QObject {
    Q_OBJECT
public:
    enum class MicrophoneAccess { Authorized, NotDetermined, Denied, Restricted };

    struct Hooks {
        std::function<MicrophoneAccess()> microphoneAccess;
        // Asks the user; the answer may come on any thread.
        std::function<void(std::function<void(bool granted)>)> requestMicrophoneAccess;
        std::function<void()> showMicrophonePermissionWindow;
        std::function<void()> showFloatingBar;
        std::function<bool()> isTerminating;
    };

    TakeControl(ContentViewModel *viewModel, Hooks hooks, QObject *parent = nullptr);

    void handleHotkeyPress();
    void showRecordingWindow();
    void stopRecordingAndTranscribe(std::optional<double> releasedAt);
    void cancelRecording();

private:
    QPointer<ContentViewModel> m_vm;
    Hooks m_hooks;
};

// The cached catalogue, or one placeholder entry for the given code.
QList<TranscriptionModel> cachedTranscriptionModels(const UserDefaults &settings, const QString &placeholderCode);
