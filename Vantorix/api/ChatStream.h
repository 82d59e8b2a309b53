#pragma once
// The streamed answer of one chat request: the text pieces in arrival order,
// ending normally (the service said it is done, or closed the stream) or with
// one error.
//
// The request starts when the stream is made. The consumer takes pieces with
// next(); at most kMaxPendingPieces wait in the stream, and while that many
// wait nothing more is read from the network (the network layer's own buffer
// is bounded too). Destroying the stream stops the reading and closes the
// connection.

#include "api/APIService.h"
#include "api/EventStreamLines.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

#include <QCoroTask>

#include <coroutine>

class QNetworkReply;

class ChatStream : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPendingPieces = 256;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    static constexpr qint64 kMaxLineBytes = 1024 * 1024;

    ~ChatStream() override;

    // The next piece; nothing once the stream ended normally. Throws the
    // stream's error after the pieces that came before it.
    QCoro::Task<std::optional<QString>> next();

    int pendingCount() const { return int(m_pending.size()); }
    bool hasEnded() const { return m_ended; }

Q_SIGNALS:
    // Something changed: a piece arrived or the stream ended.
    void changed();

private:
    // The consumer suspended in next(); resumed from the event loop after a
    // change, and never once the stream is gone.
    struct ChangeAwaiter {
        ChatStream *stream;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { stream->m_waiter = h; }
        void await_resume() const noexcept {}
    };
    void notifyChanged();

    friend class APIService;
    ChatStream(APIService *api, const QString &message, const QString &model,
               const std::optional<QList<ChatRequestMessage>> &history, bool enableFunctions);

    void start(const QString &message, const QString &model, const std::optional<QList<ChatRequestMessage>> &history,
               bool enableFunctions);
    void onMetaData();
    void pump();
    void onFinished();
    // Handles one line; false when the stream has ended.
    bool handleLine(const QByteArray &line);
    void finish();
    void fail(std::exception_ptr error);
    void stopReading();
    void postEvent(const QString &event, const QString &status, const QVariantMap &metadata, bool withDuration);

    QPointer<APIService> m_api;
    APIService::ChatEventContext m_ctx;
    QNetworkReply *m_reply = nullptr;
    bool m_statusChecked = false;
    bool m_replyFinished = false;
    EventStreamLines m_lines{kMaxLineBytes};
    QStringList m_pending;
    bool m_ended = false;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_waiter;
};
