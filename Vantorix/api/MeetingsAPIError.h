#pragma once
// A meetings request that reached the service and was refused: its status,
// the sentence for the user (the service's own, or one of the client's fixed
// texts) and, when the service named one, a page where the plan can change.

#include <QString>
#include <QUrl>
#include <exception>
#include <optional>

class MeetingsAPIError : public std::exception {
public:
    MeetingsAPIError(qint64 status, QString message, std::optional<QUrl> upgradeURL = std::nullopt)
        : m_status(status), m_message(std::move(message)), m_upgradeURL(std::move(upgradeURL)),
          m_what(m_message.toUtf8())
    {}

    qint64 status() const { return m_status; }
    QString message() const { return m_message; }
    std::optional<QUrl> upgradeURL() const { return m_upgradeURL; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    qint64 m_status;
    QString m_message;
    std::optional<QUrl> m_upgradeURL;
    QByteArray m_what;
};
