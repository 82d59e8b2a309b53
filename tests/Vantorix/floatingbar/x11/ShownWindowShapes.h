#pragma once
// Every shown top-level window of this process, as the X server shows it:
// its bounding shape (the shape extension's rectangles) against what the
// window draws (its own render, every child included, at its place). A
// window passes when no pixel inside its shape reads near black on the
// screen where its render is not near black itself (a shape larger than the
// drawing, or a child that shows its own black window), and no pixel its
// render draws at least half opaque lies outside its shape (a shape cut from an
// outline it no longer draws). The shape's own edge (one pixel either side)
// is left to antialiasing.

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

namespace shownshapes {

struct Reading {
    QString window; // its title, class and id, for a failure's message
    int blackInside = 0; // near-black on screen inside the shape, not drawn so
    QRect blackBounds;
    int drawnOutside = 0; // drawn at least half opaque outside the shape
    QRect outsideBounds;
    bool read = false; // false: the window is not on the screen (unmapped)
    bool passes() const { return blackInside == 0 && drawnOutside == 0; }
    QString describe() const;
};

// One window, read now.
Reading read(QWidget *window);
// Every shown top-level window of the process; the failures' descriptions
// (empty when all pass).
QStringList failures();

} // namespace shownshapes
