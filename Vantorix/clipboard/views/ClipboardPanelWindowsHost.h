#pragma once
// The clipboard feature's windows on the desktop: the history panel over its
// model, the Ask-AI panel and the media bar over the contents they are
// given, the preview window beside the history panel, and the question when
// keys cannot be sent. Frames arrive in the screens' y-up space.

#include "clipboard/ClipboardPanelWindows.h"
#include "clipboard/views/PanelKeyboardGrab.h"

#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>

class Clock;
class FloatingPanelWindow;
class HotkeyGrabber;
class PreviewWindow;
class ScreenProvider;
class WindowSurfaces;

class ClipboardPanelWindowsHost : public ClipboardPanelWindows {
public:
    struct Services {
        ScreenProvider &screens;
        WindowSurfaces *surfaces = nullptr; // none: no desktop-wide placement or outline
        Clock &clock;
        QString shortVersion = {};
        std::function<void()> closePanels = {}; // an Escape no panel content took
        // The program's system-wide keys, which a panel's keyboard grab keeps
        // from firing: the panels hand them on (none: they do not).
        HotkeyGrabber *hotkeys = nullptr;
    };

    explicit ClipboardPanelWindowsHost(Services services);
    ~ClipboardPanelWindowsHost() override;

    void showHistory(std::shared_ptr<ClipboardPanelModel> model, const QRectF &frame) override;
    void showAskAI(QWidget *content, const QRectF &frame) override;
    void showMediaBar(QWidget *content, const QRectF &frame) override;
    void fadeOut(Window window, int milliseconds) override;
    void close(Window window) override;
    bool isShown(Window window) const override;
    void askForKeyPermission(const QString &title, const QString &text,
                             std::function<void(bool openSettings)> answer) override;

    FloatingPanelWindow *window(Window window) const;
    PreviewWindow &preview() const { return *m_preview; }

private:
    QPointer<FloatingPanelWindow> &slot(Window window);
    void present(Window which, FloatingPanelWindow *window, const QRectF &frame, int fadeInMs);

    Services m_s;
    // Before the windows: they release it as they go.
    PanelKeyboardGrab m_keyboard;
    QPointer<FloatingPanelWindow> m_history;
    QPointer<FloatingPanelWindow> m_askAI;
    QPointer<FloatingPanelWindow> m_mediaBar;
    std::unique_ptr<PreviewWindow> m_preview;
};
