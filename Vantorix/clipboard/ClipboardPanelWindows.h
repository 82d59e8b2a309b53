#pragma once
// The windows of the clipboard feature as its coordinator drives them: the
// history panel (over a panel model), the Ask-AI panel and the media bar
// (over the contents their makers give), each a floating window that is never
// activated. Frames are in the screens' y-up space. The views implement it
// (clipboard/views/ClipboardPanelWindowsHost); tests record the calls.

#include <QRectF>
#include <QString>
#include <functional>
#include <memory>

class ClipboardPanelModel;
class QWidget;

class ClipboardPanelWindows {
public:
    enum class Window { History, AskAI, MediaBar };

    virtual ~ClipboardPanelWindows() = default;

    // A new history panel over the model, shown at the frame and fading in;
    // it takes the keyboard while shown. Replaces one shown before.
    virtual void showHistory(std::shared_ptr<ClipboardPanelModel> model, const QRectF &frame) = 0;
    // The Ask-AI panel with that content (owned by the window from now on);
    // no content: the panel says that Ask AI is not available. It takes the
    // keyboard while shown. Replaces one shown before.
    virtual void showAskAI(QWidget *content, const QRectF &frame) = 0;
    // The media bar with that content (owned by the window), shown without
    // taking the keyboard.
    virtual void showMediaBar(QWidget *content, const QRectF &frame) = 0;
    // Starts fading the window out over that time; close() follows.
    virtual void fadeOut(Window window, int milliseconds) = 0;
    // Closes the window at once (nothing when it is not shown).
    virtual void close(Window window) = 0;
    virtual bool isShown(Window window) const = 0;
    // The modal question when keys cannot be sent to other applications;
    // answer(true) is "Open Settings".
    virtual void askForKeyPermission(const QString &title, const QString &text,
                                     std::function<void(bool openSettings)> answer) = 0;
};
