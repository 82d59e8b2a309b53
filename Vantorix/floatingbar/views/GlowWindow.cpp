#include "floatingbar/views/GlowWindow.h"

#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/ScreenGlowModel.h"
#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr double kGlowFadeSeconds = 0.3;
constexpr double kOnOpacity = 0.68;
constexpr int kFrameMs = 50;
// The deepest band of each phase (listening: 30 + 84; working: 34 + 6).
constexpr int kListeningReferenceDepth = 114;
constexpr int kWorkingReferenceDepth = 40;
// The band's depth in device pixels where no compositing manager blends it.
constexpr int kBandWithoutCompositing = 6;
} // namespace

GlowWindow::GlowWindow(Services services) : m_s(std::move(services))
{
    Q_ASSERT(m_s.model && m_s.screens && m_s.surfaces && m_s.clock);
    surfacewindow::configure(this, true);
    setWindowTitle(QStringLiteral("Vantorix glow"));
    m_displayLink = new QTimer(this);
    // The ring turns a few degrees a second and the depth follows a smoothed
    // level: 20 frames a second keep both fluid for a band this soft, and a
    // frame that would look the same is not painted at all. While the level
    // moves, its own updates (1/30 s) bring the frames and the display link
    // is pushed back each time, so the glow adds no wake-ups of its own.
    m_displayLink->setInterval(kFrameMs);
    connect(m_displayLink, &QTimer::timeout, this, &GlowWindow::showFrame);
    connect(m_s.model, &ScreenGlowModel::changed, this, &GlowWindow::modelChanged);
}

GlowWindow::~GlowWindow() = default;

QRectF GlowWindow::frame() const
{
    return surfacewindow::fromWindowSystem(m_s.screens->space(), geometry());
}

void GlowWindow::setFrame(const QRectF &f)
{
    setGeometry(surfacewindow::toWindowSystem(m_s.screens->space(), f));
}

void GlowWindow::orderFrontRegardless()
{
    if (!QWidget::isVisible())
        show();
    raise();
}

bool GlowWindow::isOnScreen() const
{
    return QWidget::isVisible() && m_s.surfaces->isViewable(quintptr(winId()));
}

void GlowWindow::modelChanged()
{
    if (m_s.model->isOn() != m_lastOn) {
        m_fadeFrom = opacity();
        m_lastOn = m_s.model->isOn();
        m_fadeAt = m_s.clock->monotonicMs();
    }
    if ((m_s.model->isOn() || opacity() > 0) && QWidget::isVisible()) {
        if (m_s.clock->monotonicMs() - m_lastFrameAt >= kFrameMs)
            showFrame();
        m_displayLink->start();
    }
    if (reduceMotion())
        update();
}

void GlowWindow::showFrame()
{
    m_lastFrameAt = m_s.clock->monotonicMs();
    // Only the edge bands change, and only when the frame would look
    // different: a new angle step of the ring, depth or opacity.
    const Frame f = frameAt(QSizeF(size()), ScreenGlowController::referenceSeconds(m_s.clock->now()));
    if (!(f == m_painted)) {
        const int d = std::max(f.depth, m_painted.depth) + 1;
        update(QRect(0, 0, width(), d));
        update(QRect(0, height() - d, width(), d));
        update(QRect(0, 0, d, height()));
        update(QRect(width() - d, 0, d, height()));
    }
    if (!m_s.model->isOn() && opacity() <= 0)
        m_displayLink->stop();
}

double GlowWindow::opacity() const
{
    const double target = m_s.model->isOn() ? kOnOpacity : 0;
    const double x = std::min(1.0, double(m_s.clock->monotonicMs() - m_fadeAt) / 1000.0 / kGlowFadeSeconds);
    const double eased = 1 - (1 - x) * (1 - x);
    return m_fadeFrom + (target - m_fadeFrom) * eased;
}

double GlowWindow::depth(double t) const
{
    if (m_s.model->phase() == ScreenGlowPhase::Working)
        return reduceMotion() ? 34 : 34 + 6 * std::sin(1.6 * t);
    const double level = m_s.model->level();
    return level <= 0 ? 30 : 30 + 84 * std::min(level, 1.0);
}

GlowWindow::Frame GlowWindow::frameAt(const QSizeF &size, double t) const
{
    Frame f;
    const bool working = m_s.model->phase() == ScreenGlowPhase::Working;
    f.key.size = size.toSize();
    f.key.chat = m_s.model->isChat();
    f.key.working = working;
    const double speed = working ? 5 : 14;
    const double angle = reduceMotion() ? 0 : std::fmod(t, 3600.0) * speed;
    f.key.angleStep = int(std::lround(angle / GlowBandCache::kAngleStepDegrees));
    f.key.referenceDepth = working ? kWorkingReferenceDepth : kListeningReferenceDepth;
    // In steps of 2 pixels: a finer change of a band this soft does not show.
    f.depth = std::clamp(2 * int(std::lround(depth(t) / 2)), 1, f.key.referenceDepth);
    f.opacity = std::clamp(opacity(), 0.0, 1.0);
    f.key.alpha = int(std::lround(f.opacity * 256));
    return f;
}

void GlowWindow::paintFrame(QPainter &p, const Frame &f) const
{
    if (f.opacity <= 0 || f.key.size.isEmpty())
        return;
    m_bands.prepare(f.key);
    const int w = f.key.size.width(), h = f.key.size.height(), d = f.depth;
    // The opacity is in the bands. Each piece is drawn clipped to its own
    // rectangle: with a plain rectangle to clip to, the painter blends the
    // image row by row on this thread instead of handing spans of the dirty
    // region to its worker threads, which costs more than the blending here.
    p.save();
    const bool clipped = p.hasClipping();
    const QRegion outer = clipped ? p.clipRegion() : QRegion();
    auto draw = [&](const QRect &target, const QImage &band, QPoint from) {
        if (target.isEmpty())
            return;
        if (clipped)
            p.setClipRegion(outer);
        p.setClipRect(target, clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        p.drawImage(target, band, QRect(from, target.size()));
    };
    // Underneath is transparent (the backing store clears the dirty area, a
    // test's image starts clear), so every piece that covers nothing else is
    // copied; only the corners, where a side band lies over the top or bottom
    // band, are blended.
    const QImage &top = m_bands.band(GlowBandCache::Edge::Top, d);
    const QImage &bottom = m_bands.band(GlowBandCache::Edge::Bottom, d);
    const QImage &left = m_bands.band(GlowBandCache::Edge::Left, d);
    const QImage &right = m_bands.band(GlowBandCache::Edge::Right, d);
    const QPainter::CompositionMode mode = p.compositionMode();
    if (mode == QPainter::CompositionMode_SourceOver)
        p.setCompositionMode(QPainter::CompositionMode_Source);
    draw(QRect(0, 0, w, d), top, QPoint(0, 0));
    draw(QRect(0, h - d, w, d), bottom, QPoint(0, 0));
    if (2 * d > h) { // the top and bottom bands meet: the side bands go over them whole
        p.setCompositionMode(mode);
        draw(QRect(0, 0, d, h), left, QPoint(0, 0));
        draw(QRect(w - d, 0, d, h), right, QPoint(0, 0));
        p.restore();
        return;
    }
    draw(QRect(0, d, d, h - 2 * d), left, QPoint(0, d));
    draw(QRect(w - d, d, d, h - 2 * d), right, QPoint(0, d));
    p.setCompositionMode(mode);
    draw(QRect(0, 0, d, d), left, QPoint(0, 0));
    draw(QRect(w - d, 0, d, d), right, QPoint(0, 0));
    draw(QRect(0, h - d, d, d), left, QPoint(0, h - d));
    draw(QRect(w - d, h - d, d, d), right, QPoint(0, h - d));
    p.restore();
}

namespace {
// A premultiplied pixel over another, as the painter blends them.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}
inline quint32 over(quint32 src, quint32 dst)
{
    return src + byteMul(dst, qAlpha(~src));
}
} // namespace

bool GlowWindow::writeFrame(QImage &image, const Frame &f) const
{
    if (f.opacity <= 0 || f.key.size.isEmpty())
        return true;
    const int w = f.key.size.width(), h = f.key.size.height(), d = f.depth;
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.width() < w || image.height() < h || 2 * d > h)
        return false;
    m_bands.prepare(f.key);
    using Edge = GlowBandCache::Edge;
    const QImage &top = m_bands.reference(Edge::Top), &bottom = m_bands.reference(Edge::Bottom);
    const QImage &left = m_bands.reference(Edge::Left), &right = m_bands.reference(Edge::Right);
    if (top.isNull() || bottom.isNull() || left.isNull() || right.isNull())
        return false;
    // The top and bottom bands: rows of their reference bands, copied.
    const QList<int> &topRows = m_bands.lines(Edge::Top, d);
    const size_t rowBytes = size_t(w) * 4;
    for (int y = 0; y < d; ++y)
        std::memcpy(image.scanLine(y), top.constScanLine(topRows[y]), rowBytes);
    const QList<int> &bottomRows = m_bands.lines(Edge::Bottom, d);
    for (int y = 0; y < d; ++y)
        std::memcpy(image.scanLine(h - d + y), bottom.constScanLine(bottomRows[y]), rowBytes);
    // The side bands: columns of theirs, laid over the top and bottom bands
    // in the corners and copied between them.
    const QList<int> &leftColumns = m_bands.lines(Edge::Left, d);
    const QList<int> &rightColumns = m_bands.lines(Edge::Right, d);
    const int *lc = leftColumns.constData(), *rc = rightColumns.constData();
    for (int y = 0; y < h; ++y) {
        auto *o = reinterpret_cast<quint32 *>(image.scanLine(y));
        const auto *l = reinterpret_cast<const quint32 *>(left.constScanLine(y));
        const auto *r = reinterpret_cast<const quint32 *>(right.constScanLine(y));
        quint32 *oRight = o + (w - d);
        if (y < d || y >= h - d) {
            for (int x = 0; x < d; ++x) {
                o[x] = over(l[lc[x]], o[x]);
                oRight[x] = over(r[rc[x]], oRight[x]);
            }
        } else {
            for (int x = 0; x < d; ++x) {
                o[x] = l[lc[x]];
                oRight[x] = r[rc[x]];
            }
        }
    }
    return true;
}

QImage *GlowWindow::backingImage()
{
    QBackingStore *store = backingStore();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *image = static_cast<QImage *>(device);
    if (image->devicePixelRatio() != 1.0 || image->width() < width() || image->height() < height())
        return nullptr;
    return image;
}

void GlowWindow::paintGlow(QPainter &p, const QSizeF &size, double t) const
{
    const Frame f = frameAt(size, t);
    // Into a clear image, as the window's own frames are: written straight in.
    if (p.device() && p.device()->devType() == QInternal::Image && p.transform().isIdentity() && !p.hasClipping()
        && writeFrame(*static_cast<QImage *>(p.device()), f))
        return;
    paintFrame(p, f);
}

void GlowWindow::paintEvent(QPaintEvent *event)
{
    // The backing store clears the dirty bands to transparent before this.
    const Frame f = frameAt(QSizeF(size()), ScreenGlowController::referenceSeconds(m_s.clock->now()));
    // Written straight into the window's backing image when the event covers
    // all the bands (it does for the frames asked for below); painted else.
    const int d = f.depth;
    QRegion bands(0, 0, width(), d);
    bands += QRect(0, height() - d, width(), d);
    bands += QRect(0, 0, d, height());
    bands += QRect(width() - d, 0, d, height());
    QImage *image = (bands - event->region()).isEmpty() ? backingImage() : nullptr;
    if (!image || !writeFrame(*image, f)) {
        QPainter p(this);
        paintFrame(p, f);
    }
    m_painted = f;
}

void GlowWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        surfacewindow::afterShow(this, *m_s.surfaces);
    }
    // Without a compositing manager nothing blends the soft band into the
    // screen: only its outermost, most opaque pixels show, as a thin line of
    // its colours along the edges.
    surfacewindow::applyShape(this, *m_s.surfaces, QRegion(), [this] {
        const QRect pixels(QPoint(0, 0), (QSizeF(size()) * devicePixelRatioF()).toSize());
        QRegion outline(pixels);
        outline -= QRegion(pixels.adjusted(kBandWithoutCompositing, kBandWithoutCompositing, -kBandWithoutCompositing,
                                           -kBandWithoutCompositing));
        return outline;
    });
    if (m_s.model->isOn() || opacity() > 0)
        m_displayLink->start();
}

#include "moc_GlowWindow.cpp"
