#include "devservice/PacedWrites.h"

#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>

namespace devservice {

void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, QList<QByteArray> writes,
                int delayMs, QObject *context)
{
    if (!socket)
        return;
    if (writes.isEmpty()) {
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    const QByteArray bytes = writes.takeFirst();
    auto next = [=] {
        if (!socket)
            return;
        socket->write(bytes);
        socket->flush();
        writePaced(socket, responder, writes, delayMs, context);
    };
    if (delayMs > 0)
        QTimer::singleShot(delayMs, context, next);
    else
        next();
}

} // namespace devservice
