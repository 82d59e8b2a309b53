#include "floatingbar/views/GlowBandCache.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QList<QColor> glowPalette(bool chat)
{
    if (chat)
        return {QColor(234, 179, 8), QColor(250, 204, 21), QColor(254, 240, 138), QColor(245, 158, 11),
                QColor(234, 179, 8)};
    return {QColor(0, 80, 255), QColor(46, 139, 255), QColor(143, 211, 255), QColor(10, 108, 255), QColor(0, 80, 255)};
}

// The falloff from the edge inwards, as alpha stops.
void falloff(QLinearGradient &g)
{
    g.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
    g.setColorAt(0.12, QColor::fromRgbF(1, 1, 1, 0.62f));
    g.setColorAt(0.42, QColor::fromRgbF(1, 1, 1, 0.26f));
    g.setColorAt(0.75, QColor::fromRgbF(1, 1, 1, 0.07f));
    g.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
}

bool horizontal(GlowBandCache::Edge e)
{
    return e == GlowBandCache::Edge::Top || e == GlowBandCache::Edge::Bottom;
}

// A premultiplied pixel times an alpha of 0…256.
inline quint32 scaled(quint32 p, quint32 a)
{
    const quint32 rb = ((p & 0x00ff00ffu) * a) >> 8;
    const quint32 ag = ((p >> 8) & 0x00ff00ffu) * a;
    return (rb & 0x00ff00ffu) | (ag & 0xff00ff00u);
}

// The band's rectangle within the glow's size.
QRect bandRect(GlowBandCache::Edge e, QSize size, int d)
{
    switch (e) {
    case GlowBandCache::Edge::Top:
        return QRect(0, 0, size.width(), d);
    case GlowBandCache::Edge::Bottom:
        return QRect(0, size.height() - d, size.width(), d);
    case GlowBandCache::Edge::Left:
        return QRect(0, 0, d, size.height());
    case GlowBandCache::Edge::Right:
        return QRect(size.width() - d, 0, d, size.height());
    }
    return {};
}

} // namespace

void GlowBandCache::prepareTables(const Key &key)
{
    // The ring's colours: the gradient's colour at each share of the turn,
    // with the phase's opacities, as the painter mixes them.
    if (!m_ringValid || m_ringChat != key.chat || m_ringWorking != key.working) {
        QImage ring(kRingSteps, 1, QImage::Format_ARGB32_Premultiplied);
        ring.fill(Qt::transparent);
        {
            QPainter p(&ring);
            QLinearGradient g(0, 0, kRingSteps, 0);
            const QList<QColor> colours = glowPalette(key.chat);
            for (int i = 0; i < colours.size(); ++i)
                g.setColorAt(double(i) / (colours.size() - 1), colours[i]);
            p.setOpacity(key.working ? 0.4 : 1.0);
            p.fillRect(ring.rect(), g);
            if (key.working) {
                p.setOpacity(0.9);
                p.fillRect(ring.rect(), QColor(240, 247, 255));
            }
        }
        m_ring.resize(kRingSteps);
        std::memcpy(m_ring.data(), ring.constScanLine(0), sizeof(quint32) * kRingSteps);
        m_ringChat = key.chat;
        m_ringWorking = key.working;
        m_ringValid = true;
    }
    if (m_directionsSize == key.size && m_directionsDepth == key.referenceDepth)
        return;
    m_directionsSize = key.size;
    m_directionsDepth = key.referenceDepth;
    const int d = key.referenceDepth;
    // The falloff's alpha at each pixel's distance from the edge.
    {
        QImage f(d, 1, QImage::Format_ARGB32_Premultiplied);
        f.fill(Qt::transparent);
        QPainter p(&f);
        QLinearGradient g(0, 0, d, 0);
        falloff(g);
        p.fillRect(f.rect(), g);
        p.end();
        m_falloff.resize(d);
        const quint32 *px = reinterpret_cast<const quint32 *>(f.constScanLine(0));
        for (int i = 0; i < d; ++i)
            m_falloff[i] = (px[i] >> 24) + ((px[i] >> 24) >> 7); // 0…255 to 0…256
    }
    // The direction of each band pixel's centre seen from the screen's centre,
    // as a share of a turn counter-clockwise on the screen.
    const double cx = key.size.width() / 2.0, cy = key.size.height() / 2.0;
    for (int e = 0; e < 4; ++e) {
        const QRect r = bandRect(Edge(e), key.size, d);
        QVector<quint16> &dir = m_directions[e];
        dir.resize(qsizetype(r.width()) * r.height());
        for (int y = 0; y < r.height(); ++y) {
            for (int x = 0; x < r.width(); ++x) {
                const double dx = r.x() + x + 0.5 - cx, dy = r.y() + y + 0.5 - cy;
                double turn = std::atan2(-dy, dx) / (2 * M_PI);
                if (turn < 0)
                    turn += 1;
                dir[qsizetype(y) * r.width() + x] = quint16(int(turn * kRingSteps) & (kRingSteps - 1));
            }
        }
    }
}

bool GlowBandCache::prepare(const Key &key)
{
    if (m_valid && key == m_key)
        return false;
    m_key = key;
    m_valid = true;
    ++m_generation;
    for (int i = 0; i < 4; ++i)
        m_sampledDepth[i] = -1;
    if (key.size.isEmpty() || key.referenceDepth <= 0) {
        for (int i = 0; i < 4; ++i)
            m_reference[i] = m_sampled[i] = QImage();
        return true;
    }
    prepareTables(key);
    // The ring's colours at each distance from the edge, the glow's opacity
    // and the falloff applied: rendering a pixel is then one look-up.
    if (!m_shadesValid || m_shadesChat != key.chat || m_shadesWorking != key.working || m_shadesAlpha != key.alpha
        || m_shadesDepth != key.referenceDepth) {
        const int d = key.referenceDepth;
        m_shades.resize(qsizetype(d) * kRingSteps);
        for (int e = 0; e < d; ++e) {
            const quint32 alpha = (m_falloff[e] * quint32(key.alpha)) >> 8;
            quint32 *row = m_shades.data() + qsizetype(e) * kRingSteps;
            for (int k = 0; k < kRingSteps; ++k)
                row[k] = scaled(m_ring[k], alpha);
        }
        m_shadesChat = key.chat;
        m_shadesWorking = key.working;
        m_shadesAlpha = key.alpha;
        m_shadesDepth = d;
        m_shadesValid = true;
    }
    // The ring starts at the step's angle: the colour of a direction is the
    // table's entry that far further round.
    const double turn = std::fmod(key.angleStep * kAngleStepDegrees / 360.0, 1.0);
    m_offset = int(std::lround((turn < 0 ? turn + 1 : turn) * kRingSteps)) & (kRingSteps - 1);
    // The reference bands are rendered line by line as frames need them: a
    // band less deep than the reference reads only some of its lines.
    for (int i = 0; i < 4; ++i) {
        const QRect r = bandRect(Edge(i), key.size, key.referenceDepth);
        if (m_reference[i].size() != r.size())
            m_reference[i] = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
        m_rendered[i].fill(0, horizontal(Edge(i)) ? r.height() : r.width());
    }
    return true;
}

const QImage &GlowBandCache::band(Edge edge, int depth)
{
    const int i = int(edge);
    depth = std::clamp(depth, 1, std::max(1, m_key.referenceDepth));
    if (m_reference[i].isNull())
        return m_reference[i];
    if (depth == m_key.referenceDepth) {
        QList<int> &lines = m_from;
        lines.resize(depth);
        for (int k = 0; k < depth; ++k)
            lines[k] = k;
        renderLines(edge, lines);
        return m_reference[i];
    }
    if (m_sampledDepth[i] != depth) {
        resample(edge, depth);
        m_sampledDepth[i] = depth;
    }
    return m_sampled[i];
}

void GlowBandCache::renderLines(Edge edge, const QList<int> &lines)
{
    // Rows of the top and bottom bands, columns of the side bands; each line
    // at most once per rendering of the ring.
    const int i = int(edge);
    QVector<quint32> &stamps = m_rendered[i];
    m_missing.clear();
    for (int line : lines) {
        if (stamps[line] != m_generation) {
            stamps[line] = m_generation;
            m_missing.append(line);
        }
    }
    if (m_missing.isEmpty())
        return;
    const int d = m_key.referenceDepth;
    QImage &out = m_reference[i];
    const int width = out.width();
    const QVector<quint16> &dir = m_directions[i];
    const int offset = m_offset;
    constexpr int mask = kRingSteps - 1;
    // The shades of a line at distance e from the edge.
    auto shades = [this](int e) { return m_shades.constData() + qsizetype(e) * kRingSteps; };
    if (horizontal(edge)) {
        for (int y : std::as_const(m_missing)) {
            quint32 *o = reinterpret_cast<quint32 *>(out.scanLine(y));
            const quint16 *a = dir.constData() + qsizetype(y) * width;
            const quint32 *shade = shades(edge == Edge::Top ? y : d - 1 - y);
            for (int x = 0; x < width; ++x)
                o[x] = shade[(a[x] + offset) & mask];
        }
        return;
    }
    // Columns: the ring's table stays in the cache, the falloff by column.
    m_columnAlpha.resize(m_missing.size());
    for (int k = 0; k < m_missing.size(); ++k)
        m_columnAlpha[k] = (m_falloff[edge == Edge::Left ? m_missing[k] : d - 1 - m_missing[k]] * quint32(m_key.alpha))
            >> 8;
    const quint32 *ring = m_ring.constData();
    const int columns = int(m_missing.size());
    const int *missing = m_missing.constData();
    const quint32 *alphas = m_columnAlpha.constData();
    for (int y = 0; y < out.height(); ++y) {
        quint32 *o = reinterpret_cast<quint32 *>(out.scanLine(y));
        const quint16 *a = dir.constData() + qsizetype(y) * width;
        for (int k = 0; k < columns; ++k) {
            const int x = missing[k];
            o[x] = scaled(ring[(a[x] + offset) & mask], alphas[k]);
        }
    }
}

void GlowBandCache::sampledLines(Edge edge, int depth, QList<int> &lines) const
{
    // The pixel `e` (0 at the edge) of the new band takes the reference pixel
    // at the same share of the depth.
    const int ref = m_key.referenceDepth;
    lines.resize(depth);
    const bool edgeAtStart = edge == Edge::Top || edge == Edge::Left;
    for (int k = 0; k < depth; ++k) {
        const double e = edgeAtStart ? k + 0.5 : depth - k - 0.5; // distance from the edge
        const int r = std::clamp(int(e * ref / depth), 0, ref - 1);
        lines[k] = edgeAtStart ? r : ref - 1 - r;
    }
}

const QList<int> &GlowBandCache::lines(Edge edge, int depth)
{
    QList<int> &lines = m_lines[int(edge)];
    depth = std::clamp(depth, 1, std::max(1, m_key.referenceDepth));
    if (m_reference[int(edge)].isNull()) {
        lines.clear();
        return lines;
    }
    sampledLines(edge, depth, lines);
    renderLines(edge, lines);
    return lines;
}

void GlowBandCache::resample(Edge edge, int depth)
{
    // The pixel `e` (0 at the edge) of the new band takes the reference pixel
    // at the same share of the depth. The pixels go into a buffer of the
    // reference's size, kept from frame to frame.
    const int i = int(edge);
    const QImage &src = m_reference[i];
    const int ref = m_key.referenceDepth;
    sampledLines(edge, depth, m_from);
    renderLines(edge, m_from);
    QVector<quint32> &buffer = m_buffers[i];
    buffer.resize(qsizetype(src.width()) * src.height());
    uchar *bits = reinterpret_cast<uchar *>(buffer.data());
    if (horizontal(edge)) {
        const qsizetype stride = qsizetype(src.width()) * 4;
        for (int y = 0; y < depth; ++y)
            std::memcpy(bits + y * stride, src.constScanLine(m_from[y]), size_t(stride));
        m_sampled[i] = QImage(bits, src.width(), depth, stride, QImage::Format_ARGB32_Premultiplied);
        return;
    }
    const qsizetype stride = qsizetype(ref) * 4;
    for (int y = 0; y < src.height(); ++y) {
        const quint32 *in = reinterpret_cast<const quint32 *>(src.constScanLine(y));
        quint32 *o = reinterpret_cast<quint32 *>(bits + y * stride);
        for (int x = 0; x < depth; ++x)
            o[x] = in[m_from[x]];
    }
    m_sampled[i] = QImage(bits, depth, src.height(), stride, QImage::Format_ARGB32_Premultiplied);
}
