#pragma once
// Keeps every window of the program from showing pixels it did not draw.
// A window with a transparent background draws only part of its area (a
// card's rounded corners, a pill inside a larger window, a menu's shadow);
// a compositing manager blends the rest with what lies behind, but without
// one the X server shows it black. So without a compositing manager each such
// window is given the outline of what it draws (its pixels at least half
// opaque) when it shows, is resized or repaints; with one, its outline is
// cleared again. When a compositing manager starts or ends, every such window
// is shaped afresh, those that shape themselves (the bar, the island, the
// glow) included, since what they were given was right only for the other
// state.
//
// One for the program, over the application's events (its event filter).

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
    // Installs itself on the application and follows the compositing manager.
    explicit DrawnOutlines(WindowSurfaces &surfaces, QObject *parent = nullptr);
    ~DrawnOutlines() override;

    // Whether the window is one whose outline this keeps: a shown top-level
    // window with a transparent background.
    static bool keepsOutlineOf(const QWidget *window);
    // Shapes (or, with a compositing manager, unshapes) the window now;
    // `again`: also when its outline seems unchanged.
    void reshape(QWidget *window, bool again = false);
    // Every window it keeps, afresh (a compositing manager came or went).
    void reshapeAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule(QWidget *window);
    void reshapePending();

    WindowSurfaces &m_surfaces;
    QList<QPointer<QWidget>> m_pending;
    QTimer m_timer;
    // The last outline given to each window, so an unchanged one is not sent again.
    QHash<quintptr, QRegion> m_given;
};
