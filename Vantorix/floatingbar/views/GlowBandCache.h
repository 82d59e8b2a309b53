#pragma once
// The glow's four edge bands as ready-made images. The coloured ring only
// turns a few degrees a second, so the bands are rendered once per angle step
// at a reference depth (the deepest the phase reaches), line by line as the
// frames' depths come to need the lines; a frame of another
// depth re-samples those rows or columns, which keeps the falloff exact and
// costs a copy instead of a gradient fill per frame.
//
// A band is rendered from three tables: the ring's colours around the circle
// (the palette, with the pale core of the working phase laid over it), the
// direction of each band pixel seen from the screen's centre (worked out once
// per screen size), and the falloff's alpha by distance from the edge. A
// rendering of the top and bottom bands is one look-up per pixel in a table
// of the ring's colours per distance from the edge (falloff and opacity
// applied, kept while the palette, phase and opacity stay); the side bands
// take the ring's colour times the falloff of their column.

#include <QImage>
#include <QList>
#include <QSize>
#include <QVector>

class GlowBandCache {
public:
    enum class Edge { Top, Bottom, Left, Right };

    struct Key {
        QSize size; // the glow's whole rectangle
        bool chat = false; // the amber palette
        bool working = false; // 40 % ring under the pale core
        int angleStep = 0; // the ring's start angle in steps of kAngleStepDegrees
        int referenceDepth = 0;
        int alpha = 256; // the glow's opacity, 0…256, baked into the bands
        bool operator==(const Key &) const = default;
    };

    static constexpr double kAngleStepDegrees = 3;

    // Takes the key's bands for the frames to come unless they are already
    // the ones kept; their lines are rendered as frames need them. Returns
    // true when the key changed.
    bool prepare(const Key &key);
    // The band of the given edge, `depth` pixels deep (at most the reference depth).
    const QImage &band(Edge edge, int depth);
    // The lines of the reference band (rows of the top and bottom bands,
    // columns of the side bands) that make a band `depth` pixels deep, in
    // order, rendered: line k of that band is line lines[k] of reference().
    const QList<int> &lines(Edge edge, int depth);
    const QImage &reference(Edge edge) const { return m_reference[int(edge)]; }
    const Key &key() const { return m_key; }

    // The number of entries of the ring's colour table (a power of two).
    static constexpr int kRingSteps = 2048;

private:
    void prepareTables(const Key &key);
    // Renders those lines of the reference band that are not yet rendered
    // for the current key.
    void renderLines(Edge edge, const QList<int> &lines);
    void resample(Edge edge, int depth);
    void sampledLines(Edge edge, int depth, QList<int> &lines) const;

    Key m_key;
    bool m_valid = false;
    // Tables kept across renderings: the ring's colours (per palette and
    // phase), the directions (per size and depth) and the falloff (per depth).
    bool m_ringChat = false, m_ringWorking = false, m_ringValid = false;
    QVector<quint32> m_ring;
    QSize m_directionsSize;
    int m_directionsDepth = 0;
    QVector<quint16> m_directions[4];
    QVector<quint32> m_falloff; // alpha 0…256 by distance from the edge
    QImage m_reference[4];
    QImage m_sampled[4]; // views of m_buffers
    QVector<quint32> m_buffers[4];
    QList<int> m_from;
    QList<int> m_lines[4];
    int m_offset = 0; // the ring's start in table steps
    quint32 m_generation = 0; // counts the keys prepared
    QVector<quint32> m_rendered[4]; // per line: the generation it was rendered for
    QList<int> m_missing;
    QVector<quint32> m_columnAlpha;
    // The ring's colours per distance from the edge, falloff and opacity applied.
    QVector<quint32> m_shades;
    bool m_shadesValid = false, m_shadesChat = false, m_shadesWorking = false;
    int m_shadesAlpha = -1, m_shadesDepth = 0;
    int m_sampledDepth[4] = {-1, -1, -1, -1};
};
