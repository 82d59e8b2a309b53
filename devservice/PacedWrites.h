#pragma once
// A streamed body written piece by piece on the raw socket, each piece after
// a pause, then the connection closed: how the stand-in's event streams let a
// client meet split lines and slow answers.
//
// The pieces are asked for one at a time as the socket takes them: at most
// kMostUnsentBytes wait in the socket's buffer (more only when one piece is
// larger), so a long scripted answer, or a client that reads slowly, never
// makes the stand-in hold the whole stream.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QHttpServerResponder;
class QObject;
class QTcpSocket;

namespace devservice {

// The next piece of a stream; nullopt once it has ended.
using NextPiece = std::function<std::optional<QByteArray>()>;

inline constexpr qint64 kMostUnsentBytes = 256 * 1024;

// The responder is only kept alive until the last write.
void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, NextPiece next,
                int delayMs, QObject *context);
void writePaced(QPointer<QTcpSocket> socket, std::shared_ptr<QHttpServerResponder> responder, QList<QByteArray> writes,
                int delayMs, QObject *context);

} // namespace devservice
