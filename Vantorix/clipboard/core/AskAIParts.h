#pragma once
// What the clipboard panels' coordinator needs of the Ask-AI service, the
// Ask-AI panel and the media bar. The coordinator owns the windows; the
// contents are made by these factories, so each side can be built and tested
// on its own. A part left empty is not available: the coordinator says so
// instead of opening its window.

#include "platform/FrontmostApplication.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace askai {

// The Ask-AI streaming service as the coordinator and the shell use it.
class Stream {
public:
    virtual ~Stream() = default;
    // Drops what an earlier answer has not typed yet; called before the
    // previous application is brought forward.
    virtual void prepareForStream() = 0;
    // Streams the answer to the prompt and types it into `target`, the
    // application that was in front before the panel opened, while it is in
    // front; without one (none, or this program's own window) the answer
    // is left on the clipboard with a notice. Completion runs once when the
    // answer ends (also on error).
    virtual void send(const QString &prompt, std::optional<RunningApplication> target,
                      std::function<void()> completion) = 0;
    virtual void cancel() = 0;
    virtual bool isStreaming() const = 0;
};

// The Ask-AI panel's ties to the coordinator.
struct PanelHooks {
    std::function<bool()> isPresented; // its window exists and is shown
    std::function<void()> hide; // hideAIPanel()
    std::function<void(const QString &)> submit; // prepare, previous app forward, send 1 s later
    std::function<void()> switchToClipboard; // hideAIPanel(), then showPanel()
};

// The media bar's ties to the coordinator.
struct MediaBarHooks {
    // The bar has put the item on the clipboard and paused the monitor's
    // polling; the coordinator pastes it on the next turn of the event loop.
    std::function<void()> pasteItem;
    int screenWidth = 0; // width of the work area the bar spans
};

struct Parts {
    Stream *stream = nullptr; // owned elsewhere
    std::function<QWidget *(const PanelHooks &)> makePanel; // 400×48 content
    std::function<QWidget *(const MediaBarHooks &)> makeMediaBar; // (width − 20)×140 content
};

} // namespace askai
