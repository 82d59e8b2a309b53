#include "api/HTTPAnswerParser.h"

#include <QByteArrayList>

#include <algorithm>

namespace {

constexpr qsizetype kMaxChunkLine = 4096;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

// The end of the head (the index just after its empty line), or -1. Lines
// before `from` were looked at already.
qsizetype headEnd(const QByteArray &buffer, qsizetype from)
{
    while (true) {
        const qsizetype nl = buffer.indexOf('\n', from);
        if (nl < 0)
            return -1;
        // An empty line: "\n" or "\r\n" right after the previous line's end.
        const qsizetype next = nl + 1;
        if (next < buffer.size() && buffer.at(next) == '\n')
            return next + 1;
        if (next + 1 < buffer.size() && buffer.at(next) == '\r' && buffer.at(next + 1) == '\n')
            return next + 2;
        if (next >= buffer.size() || (next + 1 >= buffer.size() && buffer.at(next) == '\r'))
            return -1;
        from = next;
    }
}

QByteArray withoutCR(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    return line.toByteArray();
}

} // namespace

QByteArray HTTPAnswerParser::header(QByteArrayView name) const
{
    QByteArrayList values;
    for (const auto &[key, value] : m_headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(value);
    return values.join(", ");
}

HTTPAnswerParser::State HTTPAnswerParser::fail(const QString &why)
{
    m_state = State::Failed;
    m_failure = why;
    m_buffer.clear();
    return m_state;
}

HTTPAnswerParser::State HTTPAnswerParser::feed(QByteArrayView bytes)
{
    if (m_state == State::Done || m_state == State::Failed)
        return m_state;
    m_buffer.append(bytes);
    while (m_state == State::Head) {
        const qsizetype end = headEnd(m_buffer, m_headScanned);
        // A later call goes on from the last whole line (bytes arrive in pieces).
        m_headScanned = std::max<qsizetype>(0, m_buffer.lastIndexOf('\n') - 1);
        if (end < 0 || end > m_limits.maxHeadBytes) {
            if (m_buffer.size() > m_limits.maxHeadBytes)
                return fail(QStringLiteral("The answer's header is too large."));
            return m_state;
        }
        if (!parseHead(QByteArrayView(m_buffer).first(end)))
            return m_state;
        m_buffer.remove(0, end);
        m_headScanned = 0;
        // An interim answer (100 Continue …) is followed by the real one; a
        // peer that sends nothing else gets only a few.
        if (m_status >= 100 && m_status <= 199) {
            m_headers.clear();
            m_interimBytes += end;
            if (++m_interimAnswers > m_limits.maxInterimAnswers || m_interimBytes > m_limits.maxHeadBytes)
                return fail(QStringLiteral("The answer holds too many interim answers."));
            continue;
        }
        beginBody();
    }
    if (m_state == State::Body)
        readBody();
    return m_state;
}

HTTPAnswerParser::State HTTPAnswerParser::finish()
{
    if (m_state == State::Done || m_state == State::Failed)
        return m_state;
    if (m_state == State::Body && m_framing == Framing::UntilClose) {
        m_state = State::Done;
        return m_state;
    }
    m_cutShort = true;
    return fail(QStringLiteral("The connection closed before the whole answer came."));
}

bool HTTPAnswerParser::parseHead(QByteArrayView head)
{
    QList<QByteArray> lines;
    for (QByteArrayView rest = head; !rest.isEmpty();) {
        const qsizetype nl = rest.indexOf('\n');
        lines.append(withoutCR(rest.first(nl)));
        rest = rest.sliced(nl + 1);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        fail(QStringLiteral("The answer has no status line."));
        return false;
    }
    // "HTTP/1.1 200 OK"
    const QByteArray &statusLine = lines.first();
    const qsizetype sp = statusLine.indexOf(' ');
    const QByteArray version = statusLine.left(sp);
    const QByteArray rest = sp < 0 ? QByteArray() : statusLine.mid(sp + 1);
    const QByteArray code = rest.left(3);
    bool isNumber = code.size() == 3
        && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!version.startsWith("HTTP/1.") || version.size() != 8 || !isNumber || (rest.size() > 3 && rest.at(3) != ' ')
        || code.at(0) == '0') {
        fail(
            QStringLiteral("The answer's status line is not HTTP/1: %1").arg(QString::fromLatin1(statusLine.left(80))));
        return false;
    }
    m_status = code.toInt();
    m_reason = rest.mid(4);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon < 0 ? QByteArray() : line.left(colon);
        if (colon <= 0 || !std::all_of(name.begin(), name.end(), isTokenChar)) {
            // Folded lines and fields without a name are not allowed in an answer.
            fail(QStringLiteral("The answer has a malformed header line."));
            return false;
        }
        m_headers.append({name, line.mid(colon + 1).trimmed()});
    }
    return true;
}

void HTTPAnswerParser::beginBody()
{
    m_state = State::Body;
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::None;
        m_state = State::Done;
        return;
    }
    const QByteArray coding = header("Transfer-Encoding").trimmed().toLower();
    if (!coding.isEmpty()) {
        // Chunked must be the last coding; no other coding is asked for or read.
        if (coding != "chunked") {
            fail(QStringLiteral("The answer uses a transfer coding that is not read: %1")
                     .arg(QString::fromLatin1(coding.left(40))));
            return;
        }
        m_framing = Framing::Chunked;
        m_chunkStep = ChunkStep::Size;
        return;
    }
    const QByteArray lengths = header("Content-Length");
    if (!lengths.isEmpty()) {
        // Repeated fields must agree.
        QByteArray first;
        for (const QByteArray &part : lengths.split(',')) {
            const QByteArray value = part.trimmed();
            if (first.isEmpty())
                first = value;
            if (value != first || value.isEmpty()
                || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                fail(QStringLiteral("The answer's Content-Length is not valid."));
                return;
            }
        }
        bool ok = false;
        const qint64 length = first.size() <= 18 ? first.toLongLong(&ok) : -1;
        if (!ok || length > m_limits.maxBodyBytes) {
            fail(ok || first.size() > 18 ? QStringLiteral("The answer's body is too large.")
                                         : QStringLiteral("The answer's Content-Length is not valid."));
            return;
        }
        m_framing = Framing::Length;
        m_remaining = length;
        if (length == 0)
            m_state = State::Done;
        return;
    }
    m_framing = Framing::UntilClose;
}

void HTTPAnswerParser::appendBody(QByteArrayView bytes)
{
    if (m_body.size() + bytes.size() > m_limits.maxBodyBytes) {
        fail(QStringLiteral("The answer's body is too large."));
        return;
    }
    m_body.append(bytes);
}

void HTTPAnswerParser::readBody()
{
    switch (m_framing) {
    case Framing::None:
        m_state = State::Done;
        return;
    case Framing::UntilClose:
        appendBody(m_buffer);
        m_buffer.clear();
        return;
    case Framing::Length: {
        const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
        appendBody(QByteArrayView(m_buffer).first(n));
        if (m_state == State::Failed)
            return;
        m_buffer.remove(0, n);
        m_remaining -= n;
        if (m_remaining == 0) {
            m_state = State::Done;
            m_buffer.clear();
        }
        return;
    }
    case Framing::Chunked:
        readChunks();
        return;
    }
}

qsizetype HTTPAnswerParser::takeLine(qsizetype limit, QByteArray *line)
{
    const qsizetype nl = m_buffer.indexOf('\n');
    if (nl < 0 || nl > limit)
        return nl < 0 && m_buffer.size() <= limit ? -1 : -2;
    *line = withoutCR(QByteArrayView(m_buffer).first(nl));
    m_buffer.remove(0, nl + 1);
    return line->size();
}

void HTTPAnswerParser::readChunks()
{
    while (m_state == State::Body) {
        switch (m_chunkStep) {
        case ChunkStep::Size: {
            QByteArray line;
            const qsizetype got = takeLine(kMaxChunkLine, &line);
            if (got == -1)
                return;
            // chunk-size [; extensions]
            const qsizetype extensions = line.indexOf(';');
            const QByteArray size = (got < 0 ? QByteArray() : extensions < 0 ? line : line.left(extensions)).trimmed();
            bool ok = false;
            const qint64 n = size.size() <= 15 ? size.toLongLong(&ok, 16) : -1;
            if (got < 0 || !ok || n < 0 || size.startsWith('+') || size.startsWith('-')) {
                fail(QStringLiteral("The answer has a malformed chunk."));
                return;
            }
            if (m_body.size() + n > m_limits.maxBodyBytes) {
                fail(QStringLiteral("The answer's body is too large."));
                return;
            }
            m_remaining = n;
            m_chunkStep = n == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            break;
        }
        case ChunkStep::Data: {
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_buffer.size()));
            appendBody(QByteArrayView(m_buffer).first(n));
            m_buffer.remove(0, n);
            m_remaining -= n;
            if (m_remaining > 0)
                return;
            m_chunkStep = ChunkStep::DataEnd;
            break;
        }
        case ChunkStep::DataEnd:
            if (m_buffer.startsWith("\r\n")) {
                m_buffer.remove(0, 2);
            } else if (m_buffer.startsWith('\n')) {
                m_buffer.remove(0, 1);
            } else if (m_buffer.isEmpty() || m_buffer == "\r") {
                return;
            } else {
                fail(QStringLiteral("The answer has a malformed chunk."));
                return;
            }
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailer: {
            QByteArray line;
            const qsizetype got = takeLine(kMaxChunkLine, &line);
            if (got == -1)
                return;
            m_trailerBytes += got < 0 ? kMaxChunkLine : got;
            if (got < 0 || m_trailerBytes > m_limits.maxHeadBytes) {
                fail(QStringLiteral("The answer's header is too large."));
                return;
            }
            if (line.isEmpty()) {
                m_state = State::Done;
                m_buffer.clear();
            }
            break;
        }
        }
    }
}
