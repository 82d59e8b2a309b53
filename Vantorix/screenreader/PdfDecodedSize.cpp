#include "screenreader/PdfDecodedSize.h"
#include "platform/RegularFile.h"

#include <QByteArrayView>
#include <QFile>

#include <zlib.h>

#include <array>
#include <memory>

namespace {

// The first two bytes of a zlib stream: deflate, and a header check that holds.
bool startsLikeZlib(const unsigned char *bytes, qsizetype size)
{
    return size >= 2 && (bytes[0] & 0x0f) == 8 && (bytes[0] >> 4) <= 7 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

// Inflates what it is fed, counting the output against a shared budget; an
// output that is itself a zlib stream is fed to one more level.
class PdfInflateCounter {
public:
    PdfInflateCounter(qint64 &budget, int depth) : m_budget(budget), m_depth(depth)
    {
        m_ok = inflateInit(&m_stream) == Z_OK;
    }
    ~PdfInflateCounter()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    PdfInflateCounter(const PdfInflateCounter &) = delete;
    PdfInflateCounter &operator=(const PdfInflateCounter &) = delete;

    // Feeds bytes; returns how many it read (it stops at the stream's end,
    // an error, or an exhausted budget). overBudget() tells the last.
    qsizetype feed(const unsigned char *bytes, qsizetype size)
    {
        if (!m_ok || m_ended)
            return 0;
        m_stream.next_in = const_cast<Bytef *>(bytes);
        m_stream.avail_in = uInt(std::min<qsizetype>(size, 1 << 30));
        const uInt given = m_stream.avail_in;
        while (m_stream.avail_in > 0 && !m_ended) {
            m_stream.next_out = m_out.data();
            m_stream.avail_out = uInt(m_out.size());
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            const qsizetype made = qsizetype(m_out.size() - m_stream.avail_out);
            m_budget -= made;
            if (m_budget < 0)
                return given - m_stream.avail_in;
            if (made > 0 && m_depth > 0) {
                if (!m_inner && !m_innerTried) {
                    m_innerTried = true;
                    if (startsLikeZlib(m_out.data(), made))
                        m_inner = std::make_unique<PdfInflateCounter>(m_budget, m_depth - 1);
                }
                if (m_inner && (m_inner->feed(m_out.data(), made), m_budget < 0))
                    return given - m_stream.avail_in;
            }
            if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
                m_ended = true;
            else if (rc == Z_BUF_ERROR && made == 0)
                break;
        }
        return given - m_stream.avail_in;
    }
    bool ended() const { return m_ended || !m_ok; }

private:
    qint64 &m_budget;
    int m_depth;
    z_stream m_stream{};
    bool m_ok = false;
    bool m_ended = false;
    bool m_innerTried = false;
    std::unique_ptr<PdfInflateCounter> m_inner;
    std::array<unsigned char, 64 * 1024> m_out{};
};

} // namespace

namespace pdfdecodedsize {

bool fits(const QString &path, qint64 limit)
{
    QFile file;
    if (!regularfile::open(file, path, regularfile::kAnySize))
        return true;
    const qint64 size = file.size();
    if (size <= 0)
        return true;
    const uchar *bytes = file.map(0, size);
    if (!bytes)
        return size <= limit;
    const QByteArrayView all(reinterpret_cast<const char *>(bytes), size);
    qint64 budget = limit;
    qsizetype at = 0;
    while ((at = all.indexOf(QByteArrayView("stream"), at)) >= 0) {
        at += 6;
        // "endstream" is no start; a stream's data begins after its line end.
        if (at >= 9 && all.sliced(at - 9, 3) == QByteArrayView("end"))
            continue;
        if (at < all.size() && all[at] == '\r')
            ++at;
        if (at < all.size() && all[at] == '\n')
            ++at;
        const auto *data = bytes + at;
        const qsizetype left = all.size() - at;
        if (!startsLikeZlib(data, left))
            continue;
        // A Flate stream, and at most one more level inside it.
        PdfInflateCounter counter(budget, 1);
        qsizetype read = 0;
        while (read < left && !counter.ended() && budget >= 0) {
            const qsizetype step = counter.feed(data + read, std::min<qsizetype>(left - read, 1 << 20));
            if (step == 0)
                break;
            read += step;
        }
        if (budget < 0)
            return false;
        at += std::max<qsizetype>(read, 1);
    }
    return true;
}

} // namespace pdfdecodedsize
