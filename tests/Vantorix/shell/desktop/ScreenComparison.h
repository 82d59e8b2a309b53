#pragma once
// Screenshots of the whole screen compared, for the desktop tests of what the
// program's windows show: with and without a compositing manager, each read
// as xwd -root reads the screen (desktop::screenshot).

#include <QImage>
#include <QProcess>
#include <QRect>

#include <utility>

namespace screencompare {

// Whether a compositing manager owns the screen (_NET_WM_CM_S0).
bool compositorRuns();
// The colour most of the screen shows: the root's.
QRgb rootOf(const QImage &shot);
// Pixels of the plain screenshot that differ from its root where the
// composited one shows the root: shown there without having been drawn.
// One pixel around what is drawn is allowed for the edge of a shape;
// `areasOnly`: only pixels whose eight neighbours are stray as well count
// (no line a pixel or two wide). Returns how many, and their bounds.
std::pair<int, QRect> strayPixels(const QImage &plain, const QImage &composited, bool areasOnly = false);
// Pixels of solid black blocks, below the tray's rows: what the X server
// shows of a window where its program drew nothing (xwd reads an ARGB
// window's own pixels over its whole rectangle, its transparent ones black,
// composited or not). A block is 16 pixels square: the program's text,
// lines and symbols (its bold headings, a filled symbol of 16 pixels with
// its margin) hold no solid black that large. Returns how many, and their
// bounds.
std::pair<int, QRect> blackBlocks(const QImage &shot);
// The screen once it has settled: two screenshots in a row the same (the
// last one after 5 s).
QImage settledShot();

// Compares each surface as it shows without a compositing manager and then
// with xcompmgr, which runs only for that second screenshot.
class CompositedShots {
public:
    ~CompositedShots();
    // Empty when the surface shown now shows nothing the program did not
    // draw, either way; else what showed, or the step that failed.
    QString check(const QString &surface);

private:
    bool start();
    bool stop();
    QProcess m_compositor;
};

// Empty when the two screenshots show nothing the program did not draw,
// else what showed (the pictures are kept in a folder the text names).
QString compare(const QString &surface, const QImage &plain, const QImage &composited, bool areasOnly = false);

} // namespace screencompare
