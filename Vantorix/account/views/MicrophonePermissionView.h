#pragma once
// The microphone prompt's content: how to turn the microphone on for
// Vantorix, with "OK" (dismiss) and "Open Settings".

#include <QWidget>
#include <functional>

class MicrophonePermissionView : public QWidget {
    Q_OBJECT
public:
    MicrophonePermissionView(std::function<void()> onOpenSettings, std::function<void()> onDismiss,
                             QWidget *parent = nullptr);
};
