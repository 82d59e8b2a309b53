#pragma once
// The active recording's upload: one multipart POST to
// "/vantorix/recordings/upload" whose file part is read from the take file as
// it is sent, and the reading of its answer.

#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class Scheduler;

namespace ActiveRecordingUpload {

constexpr const char *kPath = "/vantorix/recordings/upload";
constexpr int kTimeoutMs = 60000;

struct Fields {
    QString deviceID;
    QString recordingID;
    QString title;
    QString quality;
    qint64 durationSeconds = 1;
};

struct Answer {
    // No HTTP answer: the transport's reason.
    std::optional<QString> transportError;
    int status = 0;
    QByteArray body;
};

// How the take leaves: the fields, the file and a completion on the main thread.
// None: the upload cannot be made (not signed in); `why` says it.
using Send =
    std::function<bool(const Fields &fields, const QString &file, std::function<void(Answer)> done, QString *why)>;

// The take's length in whole seconds, halves away from zero, at least 1.
qint64 durationSeconds(double audioSeconds);

// The body's parts around the file (the text fields, then the file's head), and its end.
QByteArray bodyHead(const Fields &fields, const QByteArray &boundary);
QByteArray bodyTail(const QByteArray &boundary);

// A device that reads the head, the file and the tail in turn.
std::unique_ptr<QIODevice> streamedBody(const Fields &fields, const QString &file, const QByteArray &boundary);

// Whether the answer confirms the upload: 200 or 201 with "success" the boolean true.
bool confirmed(const Answer &answer);

// The program's sender over a network manager and an authorized request maker.
Send networkSender(QNetworkAccessManager &network, Scheduler &scheduler,
                   std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest);

} // namespace ActiveRecordingUpload
