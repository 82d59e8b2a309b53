#pragma once
// What the recordings' store asks of the service: the meeting of a recording,
// a signed target for its audio, the audio put there, the mark that it
// arrived, and the removal of a meeting. A refusal carries the service's
// status, message and upgrade link; anything else that fails is a transport
// error.

#include "calls/MeetingRecording.h"

#include <QCoroTask>

#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;
class Scheduler;

struct MeetingsRefusal {
    int status = 0;
    QString message;
    std::optional<QString> upgradeURL;
};

struct MeetingsAnswer {
    bool ok = false;
    std::optional<MeetingsRefusal> refusal; // the service (or the target) answered with an error status
    QString error; // otherwise, why it failed
    QJsonObject object; // "meeting", or the upload target
};

class MeetingRecordingService {
public:
    virtual ~MeetingRecordingService() = default;
    virtual QCoro::Task<MeetingsAnswer> createMeetingRecording(MeetingRecording record) = 0;
    // The target {"url", "method", "headers"}.
    virtual QCoro::Task<MeetingsAnswer> requestMeetingUpload(QString id, qint64 bytes) = 0;
    // Streams the file to the target; only https targets (http only to this computer).
    virtual QCoro::Task<MeetingsAnswer> putFile(QString path, QJsonObject target) = 0;
    virtual QCoro::Task<MeetingsAnswer> markMeetingUploaded(QString id, std::optional<double> seconds,
                                                            std::optional<QString> endedAt) = 0;
    virtual QCoro::Task<MeetingsAnswer> deleteMeeting(QString id) = 0;
};

// The service over the network: "/vantorix/meetings…" with the user's
// authorized requests, 30 s each; the file's put with its own 60 s deadline
// between bytes and 6 hours in all.
class NetworkMeetingRecordingService : public MeetingRecordingService {
public:
    using AuthorizedRequest = std::function<QNetworkRequest(const QString &path, const QString &method)>;
    // Asked when the service refused the token a request carried (it may have
    // been read while the session was being renewed): true once a newer token
    // is at hand, and the request goes once more with it.
    using RenewAfterRefusal = std::function<QCoro::Task<bool>(QString usedToken)>;
    NetworkMeetingRecordingService(QNetworkAccessManager &network, Scheduler &scheduler, AuthorizedRequest request,
                                   RenewAfterRefusal renew = {});

    QCoro::Task<MeetingsAnswer> createMeetingRecording(MeetingRecording record) override;
    QCoro::Task<MeetingsAnswer> requestMeetingUpload(QString id, qint64 bytes) override;
    QCoro::Task<MeetingsAnswer> putFile(QString path, QJsonObject target) override;
    QCoro::Task<MeetingsAnswer> markMeetingUploaded(QString id, std::optional<double> seconds,
                                                    std::optional<QString> endedAt) override;
    QCoro::Task<MeetingsAnswer> deleteMeeting(QString id) override;

    // Whether a target address may be used: https, or http to this computer.
    static bool isAllowedTarget(const QUrl &url);

private:
    QCoro::Task<MeetingsAnswer> call(QString path, QString method, std::optional<QJsonObject> body, QString key);

    QNetworkAccessManager &m_network;
    Scheduler &m_scheduler;
    AuthorizedRequest m_request;
    RenewAfterRefusal m_renew;
};
