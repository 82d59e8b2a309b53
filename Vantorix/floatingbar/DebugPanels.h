#pragma once
// The two debugging panels of screen context: the screen-context debug panel
// (what the screen-context tool captured; opening it captures once more after
// half a second) and the hover inspector (a click-through overlay over the
// primary display and an information panel, both fed by the hover-inspector
// tool, and closed by closeHoverInspector(), which the wiring calls when the
// information panel's close button is pressed).
//
// The window manager owns the panels' collaborator and is the panels'
// delegate: their close command comes back here through
// handleCloseRequest(). A missing tool or factory: that panel does not open.
// Frames are in ScreenProvider's y-up space. Main thread only.

#include "floatingbar/DebugTools.h"
#include "floatingbar/ManagedWindow.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class DebugPanels : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kCaptureDelayMs = 500;

    using MakeScreenContextPanel = std::function<std::unique_ptr<ManagedWindow>(ScreenContextTool &)>;
    using MakeHoverOverlay = std::function<std::unique_ptr<ManagedWindow>(HoverInspectorTool &, const QRectF &)>;
    using MakeHoverInfoPanel = std::function<std::unique_ptr<ManagedWindow>(HoverInspectorTool &)>;

    struct Services {
        ScreenProvider *screens = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        WindowDelegate *delegate = nullptr; // the panels' close command
        MakeScreenContextPanel makeScreenContextPanel;
        MakeHoverOverlay makeHoverOverlay;
        MakeHoverInfoPanel makeHoverInfoPanel;
    };

    explicit DebugPanels(Services services, QObject *parent = nullptr);
    ~DebugPanels() override;

    void setScreenContextTool(ScreenContextTool *tool) { m_screenContext = tool; }
    void setScreenContextPanelFactory(MakeScreenContextPanel make) { m_s.makeScreenContextPanel = std::move(make); }
    void setHoverInspectorTool(HoverInspectorTool *tool) { m_hoverInspector = tool; }
    void setHoverInspectorFactories(MakeHoverOverlay overlay, MakeHoverInfoPanel info);

    void showScreenContextDebug();
    void hideScreenContextDebug();
    void showHoverInspector();
    void closeHoverInspector();
    // The overlay follows the primary display.
    void screensChanged();
    // A panel of these asked to close: it is hidden and released instead
    // (true). False for any other window.
    bool handleCloseRequest(ManagedWindow &window);

    ManagedWindow *screenContextPanel() const { return m_screenContextPanel.get(); }
    ManagedWindow *hoverOverlay() const { return m_hoverOverlay.get(); }
    ManagedWindow *hoverInfoPanel() const { return m_hoverInfo.get(); }

private:
    std::optional<ScreenInfo> primaryDisplay() const;
    void dropLater(std::unique_ptr<ManagedWindow> window);

    Services m_s;
    ScreenContextTool *m_screenContext = nullptr;
    HoverInspectorTool *m_hoverInspector = nullptr;
    std::unique_ptr<ManagedWindow> m_screenContextPanel;
    std::unique_ptr<ManagedWindow> m_hoverOverlay;
    std::unique_ptr<ManagedWindow> m_hoverInfo;
    bool m_hoverScreenObserver = false;
};
