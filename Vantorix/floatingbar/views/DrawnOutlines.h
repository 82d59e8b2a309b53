#pragma once
// Keeps every window of the program from showing pixels it did not draw.
// A window with a transparent background draws only part of its area (a
// card's rounded corners, a pill inside a larger window, a menu's shadow).
// Qt makes such a window at depth 32 (an ARGB visual); without a compositing
// manager the X server shows its transparent pixels black over the whole
// rectangle, its shape ignored, and a screenshot of the screen (xwd -root)
// reads them black even with one. So each such window gets a native window
// at the screen's depth before it is first shown, starts each paint clear,
// and is given the outline of what it draws (its pixels at least half
// opaque) when it shows, is resized or repaints, with or without a
// compositing manager: what it draws half transparent shows drawn over
// black, and nothing it did not draw shows at all. Windows that shape
// themselves (the bar, the island, the glow) keep their own outline. Every
// window of the program, transparent or not, takes the screen's colormap
// when it shows (see WindowSurfaces::useScreenColormap).
//
// One for the program, over the application's events (its event filter),
// made before the program's windows with a transparent background are shown.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>

class QWidget;
class WindowSurfaces;

class DrawnOutlines : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application.
    explicit DrawnOutlines(WindowSurfaces &surfaces, QObject *parent = nullptr);
    ~DrawnOutlines() override;

    // Whether the window is one whose outline this keeps: a shown top-level
    // window with a transparent background.
    static bool keepsOutlineOf(const QWidget *window);
    // Shapes (or, with a compositing manager, unshapes) the window now;
    // `again`: also when its outline seems unchanged.
    void reshape(QWidget *window, bool again = false);
    // What the window draws at least half opaque, in its device pixels, its
    // mask applied: the outline it is given.
    static QRegion drawnOutlineOf(const QWidget *window);
    // Whether outlines wait to be given: a burst of repaints not yet over.
    bool isPending() const { return m_timer.isActive() || !m_pending.isEmpty(); }
    // Whether the window's native window is made at the screen's depth.
    static bool hasOpaqueNative(const QWidget *window);
    // Whether the window is the status icon's in the system tray, which this
    // leaves as Qt makes it.
    static bool isTrayIconWindow(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the window's native window at the screen's depth, anew when Qt
    // made it with an alpha channel (not while it is mapped).
    static void makeOpaqueNative(QWidget *window);
    void schedule(QWidget *window);
    void reshapePending();

    WindowSurfaces &m_surfaces;
    QList<QPointer<QWidget>> m_pending;
    QTimer m_timer;
    // The last outline given to each window, so an unchanged one is not sent again.
    QHash<quintptr, QRegion> m_given;
};
