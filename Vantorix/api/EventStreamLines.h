#pragma once
// The lines of a streamed body (server-sent events), as the bytes arrive:
// network chunk boundaries mean nothing, a line ends at CR LF, a lone LF or a
// lone CR (never part of the line), and a last line without a terminator is
// still given once the body has ended. Blank lines come through as empty
// lines. A line longer than the limit is dropped whole: nothing the services
// send is that long, and the buffer stays bounded.

#include <QByteArray>
#include <optional>

class EventStreamLines {
public:
    static constexpr qsizetype kDefaultMaxLineBytes = 1024 * 1024;

    explicit EventStreamLines(qsizetype maxLineBytes = kDefaultMaxLineBytes) : m_maxLineBytes(maxLineBytes) {}

    // More bytes of the body.
    void append(const QByteArray &bytes);
    // The body has ended: an unterminated rest is the last line.
    void finish();
    // The next complete line, without its terminator; nothing while none is complete.
    std::optional<QByteArray> takeLine();
    // Bytes held that are not yet a whole line.
    qsizetype bufferedBytes() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0; // first byte not yet given out
    qsizetype m_scanned = 0; // bytes from m_start known to hold no terminator
    qsizetype m_maxLineBytes;
    bool m_skipLF = false; // the last line ended at a CR: a LF right after it belongs to it
    bool m_dropping = false; // inside a line past the limit
    bool m_finished = false;
};
