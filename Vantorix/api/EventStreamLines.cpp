#include "api/EventStreamLines.h"

void EventStreamLines::append(const QByteArray &bytes)
{
    if (bytes.isEmpty() || m_finished)
        return;
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer += bytes;
}

void EventStreamLines::finish()
{
    m_finished = true;
}

std::optional<QByteArray> EventStreamLines::takeLine()
{
    for (;;) {
        if (m_skipLF && m_start < m_buffer.size()) {
            m_skipLF = false;
            if (m_buffer.at(m_start) == '\n') {
                ++m_start;
                continue;
            }
        }
        const char *data = m_buffer.constData();
        qsizetype end = -1;
        for (qsizetype i = m_start + m_scanned; i < m_buffer.size(); ++i) {
            if (data[i] == '\n' || data[i] == '\r') {
                end = i;
                break;
            }
        }
        if (end < 0) {
            m_scanned = m_buffer.size() - m_start;
            if (m_scanned > m_maxLineBytes) {
                // Too long to be a line of the stream: forget it up to its end.
                m_dropping = true;
                m_buffer.clear();
                m_start = m_scanned = 0;
            }
            if (!m_finished || m_start >= m_buffer.size()) {
                if (m_finished && m_dropping)
                    m_dropping = false;
                return std::nullopt;
            }
            end = m_buffer.size(); // the last line has no terminator
        }
        QByteArray line = m_buffer.mid(m_start, end - m_start);
        m_start = end < m_buffer.size() ? end + 1 : end;
        m_scanned = 0;
        m_skipLF = end < m_buffer.size() && data[end] == '\r';
        if (m_dropping) {
            m_dropping = false;
            continue;
        }
        if (line.size() > m_maxLineBytes)
            continue;
        return line;
    }
}
