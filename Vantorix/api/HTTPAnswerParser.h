#pragma once
// Reads one HTTP/1.1 answer from the bytes of a connection, as they arrive:
// the status line, the header fields, and a body delimited by Content-Length,
// by chunked transfer coding or by the end of the connection. Interim answers
// (1xx) are skipped. A head or a body larger than its limit, a malformed line
// or a connection that ends before the answer is complete fails the answer.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

class HTTPAnswerParser {
public:
    enum class State {
        Head, // waiting for the status line and the header fields
        Body, // reading the body
        Done, // one whole answer was read
        Failed, // see failure()
    };

    struct Limits {
        qsizetype maxHeadBytes = 64 * 1024;
        qsizetype maxBodyBytes = 64 * 1024 * 1024;
        // Interim answers (100 Continue …) before the real one; their heads
        // also count together against maxHeadBytes.
        int maxInterimAnswers = 8;
    };

    HTTPAnswerParser() = default;
    explicit HTTPAnswerParser(Limits limits) : m_limits(limits) {}

    // Takes the next bytes of the connection. Bytes after a whole answer are
    // ignored.
    State feed(QByteArrayView bytes);
    // The connection has ended: a body delimited by the end of the connection
    // is complete; any other answer not yet complete has failed.
    State finish();

    State state() const { return m_state; }
    bool isDone() const { return m_state == State::Done; }
    bool hasFailed() const { return m_state == State::Failed; }
    // Why the answer failed (English, for logs and error descriptions).
    QString failure() const { return m_failure; }
    // True when the connection ended before a whole answer came.
    bool wasCutShort() const { return m_cutShort; }

    int status() const { return m_status; }
    QByteArray reason() const { return m_reason; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; }
    // The value of a header field (name compared without case); several fields
    // of the same name are joined with ", ". Empty when absent.
    QByteArray header(QByteArrayView name) const;
    const QByteArray &body() const { return m_body; }

private:
    enum class Framing { Length, Chunked, UntilClose, None };
    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    State fail(const QString &why);
    bool parseHead(QByteArrayView head);
    void beginBody();
    void readBody();
    void readChunks();
    qsizetype takeLine(qsizetype limit, QByteArray *line);
    void appendBody(QByteArrayView bytes);

    Limits m_limits;
    State m_state = State::Head;
    QString m_failure;
    bool m_cutShort = false;
    QByteArray m_buffer;
    qsizetype m_headScanned = 0;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    Framing m_framing = Framing::None;
    qint64 m_remaining = 0; // of the body (Length) or of the current chunk (Chunked)
    ChunkStep m_chunkStep = ChunkStep::Size;
    qsizetype m_trailerBytes = 0;
    int m_interimAnswers = 0;
    qsizetype m_interimBytes = 0;
};
