#pragma once
// What happens around a drag of the floating chat's bubble: from a press that
// may become a drag to its end, a 60 Hz tracker samples the panel's origin
// and watches the pointer; once the panel really moves a trash target shows
// at the bottom of the screen, highlighted while the pointer is near. A drag
// that ends on the target drops the chat (droppedOnTrash); any other moved
// drag rests the panel at a screen edge on a spring, starting with the
// release velocity. A panel docked as the sidebar is never moved.
//
// Frames are in ScreenProvider's y-up space; time is the Clock's monotonic
// time and the tracker a timer on the injected Scheduler. Main thread only.

#include "floatingbar/FloatingChatPanel.h"
#include "floatingbar/SpringFrameAnimator.h"
#include "floatingbar/TrashPanel.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class DesktopSidebarController;

class FloatingChatDrag : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTrackerMs = 16;
    static constexpr double kSampleWindow = 0.25; // seconds kept
    static constexpr double kVelocityWindow = 0.12; // seconds
    static constexpr double kTrashRadius = 70;

    struct Services {
        ScreenProvider *screens = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        // Unset: no trash target shows, a drag always rests at an edge.
        std::function<std::shared_ptr<TrashPanel>(const QRectF &frame)> makeTrashPanel;
    };
    struct DragSample {
        double time; // seconds
        QPointF origin;
    };

    // The sidebar says whether the panel is docked.
    FloatingChatDrag(Services services, const DesktopSidebarController &sidebar, QObject *parent = nullptr);
    ~FloatingChatDrag() override;

    // The panel dragged; none once the chat has closed.
    void setPanel(std::shared_ptr<FloatingChatPanel> panel) { m_panel = std::move(panel); }

    void handlePotentialDrag();
    void handleDragStart();
    void handleDragEnd(QPointF point);
    QPointF dragVelocity() const;
    void showTrash();
    void hideTrash();
    void startTracker();
    void trackerTick();
    void settle(QPointF velocity);
    void animate(const QRectF &target, QPointF velocity);
    // The tracker, the trash and the spring end (the chat closes or changes mode).
    void stopTracker();
    void stopSpring();

    SpringFrameAnimator *springAnimator() const { return m_spring; }
    TrashPanel *trashPanel() const { return m_trash.get(); }
    bool trashIsActive() const { return m_trashActive; }
    bool isTracking() const { return m_trackerRunning; }
    int trackerTickCount() const { return m_trackerTicks; }
    const QVector<DragSample> &samples() const { return m_samples; }

Q_SIGNALS:
    // The drag ended on the trash target.
    void droppedOnTrash();

private:
    double mediaTime() const;
    std::optional<ScreenInfo> panelScreen() const; // its screen, else the main one
    void scheduleTrackerTick();

    Services m_s;
    const DesktopSidebarController &m_sidebar;
    std::shared_ptr<FloatingChatPanel> m_panel;
    QPointer<SpringFrameAnimator> m_spring;
    std::shared_ptr<TrashPanel> m_trash;
    bool m_trashActive = false;
    Scheduler::TimerId m_tracker = 0;
    bool m_trackerRunning = false;
    QVector<DragSample> m_samples;
    int m_trackerTicks = 0;
};
