#include "ScreenComparison.h"

#include "DesktopSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QHash>

#include <vector>

#include <X11/Xlib.h>

namespace screencompare {

bool compositorRuns()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", 0);
    const bool owned = XGetSelectionOwner(display, selection) != 0;
    XCloseDisplay(display);
    return owned;
}

QRgb rootOf(const QImage &shot)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); y += 7)
        for (int x = 0; x < shot.width(); x += 7)
            ++counts[shot.pixel(x, y) & 0xffffff];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

std::pair<int, QRect> strayPixels(const QImage &plain, const QImage &composited, bool areasOnly)
{
    const QRgb plainRoot = rootOf(plain), drawnRoot = rootOf(composited);
    const int w = plain.width(), h = plain.height();
    auto drawn = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < w && py < h && (composited.pixel(px, py) & 0xffffff) != drawnRoot)
                    return true;
            }
        return false;
    };
    QImage stray(w, h, QImage::Format_Mono);
    stray.fill(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((plain.pixel(x, y) & 0xffffff) != plainRoot && !drawn(x, y))
                stray.setPixel(x, y, 1);
    // An area: the pixel and its eight neighbours stray.
    auto counts = [&](int x, int y) {
        if (!areasOnly)
            return stray.pixelIndex(x, y) == 1;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= w || py >= h || stray.pixelIndex(px, py) != 1)
                    return false;
            }
        return true;
    };
    int count = 0;
    QRect bounds;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (counts(x, y)) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
    return {count, bounds};
}

std::pair<int, QRect> blackBlocks(const QImage &shot)
{
    constexpr int kBlock = 16, kTop = 40;
    const int w = shot.width(), h = shot.height();
    if (w < kBlock || h < kTop + kBlock)
        return {0, {}};
    auto black = [&](int x, int y) {
        const QRgb p = shot.pixel(x, y);
        return qRed(p) < 10 && qGreen(p) < 10 && qBlue(p) < 10;
    };
    // Summed areas of the black pixels, to find each full block at once.
    std::vector<int> sums(size_t(w + 1) * size_t(h + 1), 0);
    auto at = [&](int x, int y) -> int & { return sums[size_t(y) * size_t(w + 1) + size_t(x)]; };
    for (int y = kTop; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(x + 1, y + 1) = (black(x, y) ? 1 : 0) + at(x, y + 1) + at(x + 1, y) - at(x, y);
    QImage marked(w, h, QImage::Format_Mono);
    marked.fill(0);
    for (int y = kTop; y + kBlock <= h; ++y)
        for (int x = 0; x + kBlock <= w; ++x)
            if (at(x + kBlock, y + kBlock) - at(x, y + kBlock) - at(x + kBlock, y) + at(x, y) == kBlock * kBlock)
                for (int dy = 0; dy < kBlock; ++dy)
                    for (int dx = 0; dx < kBlock; ++dx)
                        marked.setPixel(x + dx, y + dy, 1);
    int count = 0;
    QRect bounds;
    for (int y = kTop; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (marked.pixelIndex(x, y)) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
    return {count, bounds};
}

QImage settledShot()
{
    QImage last = desktop::screenshot();
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 5000) {
        QTest::qWait(150);
        QImage now = desktop::screenshot();
        if (!now.isNull() && now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

CompositedShots::~CompositedShots()
{
    stop();
}

bool CompositedShots::start()
{
    m_compositor.start(QStringLiteral("xcompmgr"), {});
    return m_compositor.waitForStarted(5000) && QTest::qWaitFor(compositorRuns, 5000);
}

bool CompositedShots::stop()
{
    if (m_compositor.state() != QProcess::NotRunning) {
        m_compositor.terminate();
        m_compositor.waitForFinished(5000);
    }
    return QTest::qWaitFor([] { return !compositorRuns(); }, 5000);
}

QString CompositedShots::check(const QString &surface)
{
    if (compositorRuns() && !stop())
        return QStringLiteral("%1: a compositing manager stayed").arg(surface);
    const QImage plain = settledShot();
    if (!start())
        return QStringLiteral("%1: xcompmgr did not start").arg(surface);
    const QImage composited = settledShot();
    if (!stop())
        return QStringLiteral("%1: xcompmgr did not end").arg(surface);
    // A text field's caret blinks: a line a pixel wide may differ between
    // the two screenshots.
    return compare(surface, plain, composited, true);
}

QString compare(const QString &surface, const QImage &plain, const QImage &composited, bool areasOnly)
{
    if (plain.isNull() || composited.isNull())
        return QStringLiteral("%1: no screenshot").arg(surface);
    const auto [count, bounds] = strayPixels(plain, composited, areasOnly);
    const auto [plainBlack, plainBlackBounds] = blackBlocks(plain);
    const auto [drawnBlack, drawnBlackBounds] = blackBlocks(composited);
    if (count == 0 && plainBlack == 0 && drawnBlack == 0)
        return {};
    // In the test's build folder: the suite leaves nothing outside it.
    const QString folder = QDir::currentPath() + QStringLiteral("/drawn-pixels");
    QDir().mkpath(folder);
    const QString name = QString(surface).replace(QLatin1Char(' '), QLatin1Char('-'));
    plain.save(folder + QStringLiteral("/%1-plain.png").arg(name));
    composited.save(folder + QStringLiteral("/%1-composited.png").arg(name));
    auto where = [](const QRect &r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("%1: %2 pixels shown that the program did not draw, within %3; black blocks: %4 pixels "
                          "without a compositing manager (within %5), %6 with one (within %7) (screenshots in %8)")
        .arg(surface)
        .arg(count)
        .arg(where(bounds))
        .arg(plainBlack)
        .arg(where(plainBlackBounds))
        .arg(drawnBlack)
        .arg(where(drawnBlackBounds))
        .arg(folder);
}

} // namespace screencompare
