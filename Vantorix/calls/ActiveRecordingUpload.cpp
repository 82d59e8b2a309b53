#include "calls/ActiveRecordingUpload.h"

#include "api/NetworkAccess.h"
#include "api/RequestDeadline.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>

#include <cmath>

namespace ActiveRecordingUpload {

namespace {

// The head, the file and the tail read as one body of known length.
class UploadBodyDevice : public QIODevice {
public:
    UploadBodyDevice(QByteArray head, const QString &file, QByteArray tail)
        : m_head(std::move(head)), m_file(file), m_tail(std::move(tail))
    {}
    bool openAll()
    {
        if (!regularfile::open(m_file, m_file.fileName(), regularfile::kAnySize))
            return false;
        m_fileSize = m_file.size();
        return open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_head.size() + m_fileSize + m_tail.size(); }
    bool seek(qint64 pos) override { return QIODevice::seek(pos); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        qint64 done = 0;
        qint64 at = pos();
        while (done < max && at < size()) {
            qint64 n = 0;
            if (at < m_head.size()) {
                n = std::min(max - done, m_head.size() - at);
                memcpy(data + done, m_head.constData() + at, size_t(n));
            } else if (at < m_head.size() + m_fileSize) {
                if (!m_file.seek(at - m_head.size()))
                    return done > 0 ? done : -1;
                n = m_file.read(data + done, std::min(max - done, m_head.size() + m_fileSize - at));
                if (n <= 0)
                    return done > 0 ? done : -1;
            } else {
                const qint64 t = at - m_head.size() - m_fileSize;
                n = std::min(max - done, m_tail.size() - t);
                memcpy(data + done, m_tail.constData() + t, size_t(n));
            }
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    QFile m_file;
    QByteArray m_tail;
    qint64 m_fileSize = 0;
};

QByteArray textField(const QByteArray &boundary, const char *name, const QString &value)
{
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + QByteArray(name) + "\"\r\n\r\n"
        + value.toUtf8() + "\r\n";
}

} // namespace

qint64 durationSeconds(double audioSeconds)
{
    const qint64 rounded = std::isfinite(audioSeconds) ? qint64(std::round(audioSeconds)) : 0;
    return std::max<qint64>(rounded, 1);
}

QByteArray bodyHead(const Fields &fields, const QByteArray &boundary)
{
    QByteArray head;
    head += textField(boundary, "device_id", fields.deviceID);
    head += textField(boundary, "recording_id", fields.recordingID);
    head += textField(boundary, "title", fields.title);
    head += textField(boundary, "description", QString());
    head += textField(boundary, "quality", fields.quality);
    head += textField(boundary, "duration_seconds", QString::number(fields.durationSeconds));
    head += "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"audio_file\"; filename=\"recording.wav\"\r\n"
          "Content-Type: audio/wav\r\n\r\n";
    return head;
}

QByteArray bodyTail(const QByteArray &boundary)
{
    return "\r\n--" + boundary + "--\r\n";
}

std::unique_ptr<QIODevice> streamedBody(const Fields &fields, const QString &file, const QByteArray &boundary)
{
    auto device = std::make_unique<UploadBodyDevice>(bodyHead(fields, boundary), file, bodyTail(boundary));
    if (!device->openAll())
        return nullptr;
    return device;
}

bool confirmed(const Answer &answer)
{
    if (answer.transportError || (answer.status != 200 && answer.status != 201))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body);
    if (!doc.isObject())
        return false;
    const QJsonValue success = doc.object().value(QStringLiteral("success"));
    return success.isBool() && success.toBool();
}

Send networkSender(QNetworkAccessManager &network, Scheduler &scheduler,
                   std::function<QNetworkRequest(const QString &path, const QString &method)> authorizedRequest)
{
    QPointer<QNetworkAccessManager> manager(&network);
    return [manager, &scheduler, authorizedRequest](const Fields &fields, const QString &file,
                                                    std::function<void(Answer)> done, QString *why) -> bool {
        if (!manager)
            return false;
        QNetworkRequest request;
        try {
            request = authorizedRequest(QString::fromLatin1(kPath), QStringLiteral("POST"));
        } catch (const std::exception &e) {
            if (why)
                *why = QString::fromUtf8(e.what());
            return false;
        }
        const QByteArray boundary = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toLatin1();
        std::unique_ptr<QIODevice> body = streamedBody(fields, file, boundary);
        if (!body) {
            if (why)
                *why = QStringLiteral("Failed to read recording file");
            return false;
        }
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        refuseRedirects(request);
        QIODevice *device = body.release();
        QNetworkReply *reply = manager->post(request, device);
        device->setParent(reply);
        RequestDeadline::arm(reply, kTimeoutMs, scheduler);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done] {
            Answer answer;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!status.isValid())
                answer.transportError = reply->errorString();
            else
                answer.status = status.toInt();
            answer.body = reply->readAll();
            reply->deleteLater();
            done(answer);
        });
        return true;
    };
}

} // namespace ActiveRecordingUpload
