#pragma once
// Docks one panel as a full-height sidebar at the right edge of a screen and
// makes room for it: each window on that screen that reaches under the
// sidebar is moved left (and narrowed when it must be) to end 8 points before
// it. The application's own windows (the desktop window the chat popped out
// of, say) keep their left edge and are narrowed instead, moved left only as
// far as they must to keep kNarrowest. The application's own windows are moved directly, other applications'
// windows through the window manager. Every move is remembered; when the mode
// ends, a window still where the mode put it goes back to its earlier frame.
// While on, a 1.5 s timer, a desktop switch and a screen change arrange again.
//
// Frames of the application's windows are in the y-up space of ScreenProvider;
// other applications' windows in the window system's y-down space. Main
// thread only.

#include "floatingbar/ManagedWindow.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>
#include <optional>

class WindowSurfaces;

class DesktopSidebarController : public QObject {
    Q_OBJECT
public:
    static constexpr double kGap = 8;
    static constexpr double kMaxWidth = 420;
    static constexpr double kWidthShare = 0.34;
    static constexpr qint64 kArrangeMs = 1500;
    static constexpr double kMatchTolerance = 3;
    // The narrowest an own window is made while its left edge stays.
    static constexpr double kNarrowest = 480;

    struct Services {
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        qint64 ownPid = 0; // this process
    };
    using NativeWindows = std::function<QList<ManagedWindow *>()>;

    struct SavedWindow {
        quintptr id = 0;
        QRectF original; // y down
        QRectF applied;
    };
    struct SavedNativeWindow {
        ManagedWindow *window = nullptr;
        QRectF original; // y up
        QRectF applied;
    };

    explicit DesktopSidebarController(Services services, QObject *parent = nullptr);
    ~DesktopSidebarController() override;

    void activate(const std::shared_ptr<ManagedWindow> &panel, const ScreenInfo &screen, NativeWindows nativeWindows);
    void deactivate();
    // The docked panel while the mode is on and the panel lives.
    ManagedWindow *panel() const;
    bool isActive() const { return m_timer != 0; }

    void arrange();
    void screensChanged();

    const QList<SavedWindow> &saved() const { return m_saved; }
    const QList<SavedNativeWindow> &nativeSaved() const { return m_nativeSaved; }

    // keepLeftEdge: narrowed from the right first (the application's own windows).
    static QRectF targetFrame(const QRectF &window, const QRectF &panel, const QRectF &visible,
                              bool keepLeftEdge = false);
    static bool framesMatch(const QRectF &a, const QRectF &b);
    static double sidebarWidth(const QRectF &visible);

private:
    void startTimer();
    std::optional<ScreenInfo> screenOf(const QRectF &frame) const;

    Services m_s;
    QList<SavedWindow> m_saved;
    QList<SavedWindow> m_pending; // asked for, not seen carried out yet
    QList<SavedNativeWindow> m_nativeSaved;
    std::weak_ptr<ManagedWindow> m_panel;
    NativeWindows m_nativeWindows;
    std::optional<ScreenInfo> m_screen;
    Scheduler::TimerId m_timer = 0;
    QMetaObject::Connection m_quit;
};
