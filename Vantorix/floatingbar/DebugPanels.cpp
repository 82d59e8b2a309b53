#include "floatingbar/DebugPanels.h"

#include "foundation/FileLog.h"

#include <QPointer>
#include <QTimer>

DebugPanels::DebugPanels(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

DebugPanels::~DebugPanels() = default;

void DebugPanels::setHoverInspectorFactories(MakeHoverOverlay overlay, MakeHoverInfoPanel info)
{
    m_s.makeHoverOverlay = std::move(overlay);
    m_s.makeHoverInfoPanel = std::move(info);
}

void DebugPanels::showScreenContextDebug()
{
    if (!m_screenContext)
        return;
    if (!m_screenContextPanel) {
        if (!m_s.makeScreenContextPanel) {
            verboseLog(QStringLiteral("[DebugPanels] The screen-context debug panel is not available"));
            return;
        }
        auto panel = m_s.makeScreenContextPanel(*m_screenContext);
        // 500 by 300, or the size the panel's controls need whole.
        QSizeF size = panel->frame().size().expandedTo(QSizeF(500, 300));
        QRectF frame(QPointF(0, 0), size);
        if (auto main = m_s.screens->mainScreen()) {
            // 20 from the right edge, 100 below the top (y up).
            const QRectF v = main->visibleFrame;
            frame = QRectF(v.x() + v.width() - size.width() - 20, v.y() + v.height() - size.height() - 100,
                           size.width(), size.height());
        }
        panel->setFrame(frame);
        panel->setLevel(WindowLevel::Floating);
        panel->setDelegate(m_s.delegate);
        m_screenContextPanel = std::move(panel);
    }
    m_screenContextPanel->makeKeyAndOrderFront();
    m_screenContextPanel->orderFrontRegardless();
    // One capture after half a second; the tool ignores it while one runs.
    m_s.scheduler->schedule(kCaptureDelayMs, this, [this] {
        if (m_screenContext)
            m_screenContext->captureContext(false);
    });
}

void DebugPanels::dropLater(std::unique_ptr<ManagedWindow> window)
{
    if (!window)
        return;
    window->orderOut();
    window->setDelegate(nullptr);
    // Its own close command may be running this; it goes once that returns.
    QTimer::singleShot(0, this, [keep = std::shared_ptr<ManagedWindow>(std::move(window))] {});
}

void DebugPanels::hideScreenContextDebug()
{
    dropLater(std::move(m_screenContextPanel));
}

bool DebugPanels::handleCloseRequest(ManagedWindow &window)
{
    if (&window == m_screenContextPanel.get()) {
        hideScreenContextDebug();
        if (m_screenContext)
            m_screenContext->setShowDebugWindow(false);
        return true;
    }
    if (&window == m_hoverInfo.get()) {
        closeHoverInspector();
        return true;
    }
    return false;
}

std::optional<ScreenInfo> DebugPanels::primaryDisplay() const
{
    for (const ScreenInfo &s : m_s.screens->screens())
        if (s.frame.topLeft() == QPointF(0, 0))
            return s;
    return m_s.screens->mainScreen();
}

void DebugPanels::showHoverInspector()
{
    if (!m_hoverInspector)
        return;
    if (!m_hoverInspector->enabled())
        m_hoverInspector->start();
    const auto screen = primaryDisplay();
    if (!screen)
        return;
    if (m_hoverOverlay) {
        m_hoverOverlay->orderFrontRegardless();
    } else if (m_s.makeHoverOverlay) {
        m_hoverOverlay = m_s.makeHoverOverlay(*m_hoverInspector, screen->frame);
        m_hoverOverlay->setIgnoresMouseEvents(true);
        m_hoverOverlay->setFrame(screen->frame);
        m_hoverOverlay->orderFrontRegardless();
    }
    if (m_hoverInfo) {
        m_hoverInfo->orderFrontRegardless();
    } else if (m_s.makeHoverInfoPanel) {
        m_hoverInfo = m_s.makeHoverInfoPanel(*m_hoverInspector);
        // 20 from the right edge, 40 above the bottom (y up).
        const QRectF v = screen->visibleFrame;
        m_hoverInfo->setFrame(QRectF(v.x() + v.width() - 360 - 20, v.y() + 40, 360, 560));
        m_hoverInfo->setLevel(WindowLevel::Floating);
        m_hoverInfo->setDelegate(m_s.delegate);
        m_hoverInfo->orderFrontRegardless();
    }
    m_hoverScreenObserver = true;
}

void DebugPanels::screensChanged()
{
    if (!m_hoverScreenObserver)
        return;
    const auto screen = primaryDisplay();
    if (!screen || !m_hoverOverlay)
        return;
    m_hoverOverlay->setFrame(screen->frame);
}

void DebugPanels::closeHoverInspector()
{
    if (m_hoverInspector)
        m_hoverInspector->stop();
    dropLater(std::move(m_hoverOverlay));
    dropLater(std::move(m_hoverInfo));
    m_hoverScreenObserver = false;
}

#include "moc_DebugPanels.cpp"
