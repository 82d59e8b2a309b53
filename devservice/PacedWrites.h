#pragma once
// A streamed body written piece by piece on the raw socket, each piece after
// a pause, then the connection closed: how the stand-in's event streams let a
// client meet split lines and slow answers.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <memory>

class QHttpServerResponder;
class QObject;
class QTcpSocket;

namespace devservice {

// The responder is only kept alive until the last write.
void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, QList<QByteArray> writes,
                int delayMs, QObject *context);

} // namespace devservice
