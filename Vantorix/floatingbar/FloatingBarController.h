#pragma once
// The floating bar window's decisions, without the window: its display mode,
// its frame (y-up, converted by the window), the clickable pill, hover growth,
// dragging, clicks on its prompts, the status refresh (when the e-mail changes
// and when a take starts; nothing ticks at rest) and the keyboard focus of a pending web command. The window forwards its pointer
// events here and applies what the signals say.
//
// Main thread only; timers on the injected Scheduler, time from the Clock.

#include "floatingbar/BarContent.h"
#include "floatingbar/BarDisplayMode.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <functional>
#include <optional>

class ContentViewModel;
class FloatingBarFocusCoordinator;
class FloatingBarStatus;
class ScreenProvider;

class FloatingBarController : public QObject {
    Q_OBJECT
public:
    static constexpr double kWidth = 300;
    static constexpr double kHeight = 84;

    enum class Cursor { Arrow, OpenHand, ClosedHand, PointingHand };

    struct Services {
        ContentViewModel *viewModel = nullptr; // required
        FloatingBarStatus *status = nullptr; // required
        FloatingBarFocusCoordinator *focus = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        // The prompts' actions; unset: that prompt does nothing but log.
        std::function<void()> showSignInPrompt;
        std::function<void()> openPermissionsSettings;
        std::function<void()> openUpgradePage;
        // Whether the application has the keyboard (the focus watchdog acts only then).
        std::function<bool()> applicationActive;
    };

    explicit FloatingBarController(Services services, QObject *parent = nullptr);
    ~FloatingBarController() override;

    BarDisplayMode displayMode() const;
    bardisplaymode::Inputs displayInputs() const;
    QRectF frame() const { return m_frame; }
    QRectF visiblePillRect() const;
    bool wantsKeyboardFocus() const;
    bool isDragging() const { return m_isDragging; }
    bool isHovering() const { return m_isHovering; }
    bool isHoverExpanded() const { return m_isHoverExpanded; }
    bool hasHoverTimer() const { return m_hoverTimer != 0; }
    Cursor cursor() const { return m_cursor; }
    // Where the window takes pointer input (window coordinates).
    QRectF inputRect() const;

    // The default frame on the screen under the pointer (else the main screen).
    std::optional<QRectF> defaultFrame() const;
    void showBar();
    // The window system moved the window (y-up).
    void windowMoved(const QRectF &frame) { m_frame = frame; }
    void setWindowVisible(bool visible) { m_visible = visible; }
    // The window became the key window.
    void becameKey();

    // Pointer: the window's own events, in window coordinates (y down) and
    // global coordinates (y up).
    void pointerInside(bool inside);
    void mousePressed(QPointF windowPos, QPointF globalPos);
    void mouseDragged(QPointF globalPos);
    void mouseReleased(QPointF windowPos);

    // Re-evaluates the clickable area (the view model or status changed).
    void updateClickThrough();

Q_SIGNALS:
    void displayModeChanged();
    // Move/resize the window; animateMs 0: at once.
    void frameRequested(const QRectF &frame, int animateMs);
    void inputRectChanged();
    void cursorChanged();
    void alphaRequested(double alpha, int animateMs);
    // Show the window; makeKey: take the keyboard for the web command's field.
    void showRequested(bool makeKey);

private:
    void setHovering(bool inside);
    void updateCursor();
    void startHoverTimer();
    void expandOnHover();
    void collapseHover();
    void startFocusWatchdog();
    void stopFocusWatchdogIfIdle();
    void focusWatchdogTick();
    void webCommandChanged();
    void recordingChanged();
    void cancel(Scheduler::TimerId &id);

    Services m_s;
    QRectF m_frame;
    bool m_visible = false;
    Scheduler::TimerId m_hoverTimer = 0;
    Scheduler::TimerId m_focusWatchdog = 0;
    bool m_isDragging = false;
    bool m_isHovering = false;
    QPointF m_dragStartLocation;
    QPointF m_windowStartLocation;
    bool m_isHoverExpanded = false;
    std::optional<QRectF> m_preHoverFrame;
    // The size to return to when a press on a grown bar ends.
    std::optional<QSizeF> m_restSize;
    std::optional<qint64> m_mouseDownTime;
    QPointF m_mouseDownLocation;
    Cursor m_cursor = Cursor::Arrow;
    QRectF m_lastInput;
    bool m_wasRecording = false;
    bool m_hadWebCommand = false;
    QString m_lastEmail;
    BarDisplayMode m_lastMode = BarDisplayMode::Idle;
};
