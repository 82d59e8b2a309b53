#pragma once
// A handle that cancels one classification: the request in flight is aborted,
// a wait between attempts ends, and nothing is sent again.

#include <QNetworkReply>
#include <QPointer>
#include <exception>
#include <memory>

class ClassificationCancel {
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_reply)
            m_reply->abort();
    }
    bool isCancelled() const { return m_cancelled; }
    void watch(QNetworkReply *reply) { m_reply = reply; }

private:
    bool m_cancelled = false;
    QPointer<QNetworkReply> m_reply;
};

using ClassificationCancelHandle = std::shared_ptr<ClassificationCancel>;

// Thrown by a classification that was cancelled.
class ClassificationCancelled : public std::exception {
public:
    const char *what() const noexcept override { return "classification cancelled"; }
};
