#pragma once
// The screen-context and hover-inspector managers as the window manager's
// debugging panels use them. Either may be missing; its panel then does not open.

#include <QRectF>

class ScreenContextTool {
public:
    virtual ~ScreenContextTool() = default;
    // Starts a capture of the visible windows unless one is running.
    virtual void captureContext(bool fullPage) = 0;
    virtual void setShowDebugWindow(bool show) = 0;
};

class HoverInspectorTool {
public:
    virtual ~HoverInspectorTool() = default;
    virtual bool enabled() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
};
