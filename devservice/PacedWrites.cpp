#include "devservice/PacedWrites.h"

#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>

namespace devservice {

namespace {

// One stream on its way: it lives as long as its socket's connections and
// timers hold it, and never holds more than the piece it is writing.
struct PacedStream : std::enable_shared_from_this<PacedStream> {
    QPointer<QTcpSocket> socket;
    std::shared_ptr<QHttpServerResponder> responder;
    NextPiece next;
    int delayMs = 0;
    QPointer<QObject> context;
    QMetaObject::Connection written;
    QMetaObject::Connection gone;
    enum class Wait { None, Pause, Buffer };
    Wait waiting = Wait::None;
    bool ended = false;

    void end()
    {
        if (ended)
            return;
        ended = true;
        QObject::disconnect(written);
        QObject::disconnect(gone);
        next = nullptr;
        if (socket) {
            socket->flush();
            socket->disconnectFromHost();
        }
        responder.reset();
    }

    // Writes pieces while the socket's buffer has room; without a pause,
    // as many as fit at once.
    void pump()
    {
        waiting = Wait::None;
        while (!ended) {
            if (!socket || !context) {
                end();
                return;
            }
            if (socket->bytesToWrite() >= kMostUnsentBytes) {
                waiting = Wait::Buffer; // bytesWritten() calls again
                return;
            }
            std::optional<QByteArray> piece = next();
            if (!piece) {
                end();
                return;
            }
            socket->write(*piece);
            if (delayMs > 0) {
                socket->flush();
                waiting = Wait::Pause;
                QTimer::singleShot(delayMs, context.data(), [self = shared_from_this()] { self->pump(); });
                return;
            }
        }
    }

    void start()
    {
        written = QObject::connect(socket.data(), &QTcpSocket::bytesWritten, context.data(),
                                   [self = weak_from_this()](qint64) {
                                       const auto stream = self.lock();
                                       if (stream && stream->waiting == Wait::Buffer)
                                           stream->pump();
                                   });
        // The stream holds itself through the socket's connections until one
        // of them ends it; a socket that goes ends it too.
        gone = QObject::connect(socket.data(), &QObject::destroyed, context.data(),
                                [self = shared_from_this()] { self->end(); });
        auto first = [self = shared_from_this()] { self->pump(); };
        if (delayMs > 0)
            QTimer::singleShot(delayMs, context.data(), first);
        else
            first();
    }
};

} // namespace

void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, NextPiece next,
                int delayMs, QObject *context)
{
    if (!socket || !context)
        return;
    auto stream = std::make_shared<PacedStream>();
    stream->socket = socket;
    stream->responder = std::move(responder);
    stream->next = std::move(next);
    stream->delayMs = delayMs;
    stream->context = context;
    stream->start();
}

void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, QList<QByteArray> writes,
                int delayMs, QObject *context)
{
    auto pieces = std::make_shared<QList<QByteArray>>(std::move(writes));
    auto at = std::make_shared<qsizetype>(0);
    writePaced(
        std::move(socket), std::move(responder),
        [pieces, at]() -> std::optional<QByteArray> {
            if (*at >= pieces->size())
                return std::nullopt;
            return pieces->at((*at)++);
        },
        delayMs, context);
}

} // namespace devservice
