#pragma once
// The window of a clipboard panel: frameless, above ordinary windows, on
// every desktop, never activated. A panel that takes the keys holds the
// keyboard grab while it is shown (as launchers do; the panels' one
// PanelKeyboardGrab hands it over), so the application in front keeps the
// active window; where the grab is refused, or no grab is given, the window
// is activated instead. The program's own system-wide keys go to their
// handlers (the grab keeps them from firing); other keys go to the
// content's focused widget; an Escape the content leaves reaches the
// window's escape action. The window is cut to its rounded outline (the
// floating surfaces' shaping), blurred behind with a compositing manager. A drag on any part of the panel
// that does not take the press itself (its background, labels) moves the
// window, under the pointing hand.

#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class PanelKeyboardGrab;
class WindowSurfaces;

class FloatingPanelWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        bool takesKeys = true;
        double cornerRadius = 12;
        std::function<void()> escape; // an Escape nobody took
        // The part of the window the panel fills (none: all of it); outside
        // it the window is cut away, or left unblurred with a compositor.
        std::optional<QRect> outline = {};
        // The panels' keyboard grab (none: the window is activated instead).
        PanelKeyboardGrab *keyboard = nullptr;
    };

    FloatingPanelWindow(QWidget *content, WindowSurfaces *surfaces, Options options);
    ~FloatingPanelWindow() override;

    QWidget *content() const { return m_content; }
    // Shows it at a y-down frame, fading in over that time (0: at once).
    void present(const QRect &frame, int fadeInMs);
    void fadeOut(int milliseconds);
    // Whether the keyboard grab was granted (false before the window is shown).
    bool hasKeyboardGrab() const { return m_grabbed; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void takeKeys(int attemptsLeft);
    void applyOutline();

    QWidget *m_content;
    WindowSurfaces *m_surfaces;
    Options m_options;
    bool m_grabbed = false;
    bool m_forwarding = false;
    // The press a background drag started from, in global coordinates.
    std::optional<QPointF> m_dragFrom;
    QPoint m_dragOrigin;
};
