#pragma once
// The microphone permission prompt's window: at most one, shown centred on
// the main screen above other windows; a second show brings it forward.
// "Open Settings" opens the microphone help, then closes the prompt.

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

class MicrophonePermissionPrompt : public QObject {
    Q_OBJECT
public:
    explicit MicrophonePermissionPrompt(std::function<void()> showMicrophoneHelp, QObject *parent = nullptr);
    ~MicrophonePermissionPrompt() override;

    // Any thread: run on the main thread.
    void showMicrophonePermissionPrompt();
    void closeMicrophonePermissionPrompt();
    void microphonePromptOpenSettings();

    QWidget *window() const { return m_window; }

private:
    void showNow();
    void closeNow();

    std::function<void()> m_showHelp;
    QPointer<QWidget> m_window;
};
