#pragma once
// The screen through X11: the window manager's client list (_NET_CLIENT_LIST_STACKING)
// with each window's process, class and title, and one GetImage of the root
// window. Each call opens its own connection (so it may run on any thread but
// the GUI's) and bounds every reply by the time-out.

#include "platform/desktop/ScreenCapture.h"

class XcbScreenCapture : public ScreenCapture {
public:
    explicit XcbScreenCapture(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}

    std::variant<ShareableContent, CaptureError> shareableContent() override;
    std::variant<QImage, CaptureError> captureFrame(const QList<ShareableWindow> &shown, QSize size) override;

private:
    int m_timeoutMs;
};
