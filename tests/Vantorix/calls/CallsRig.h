#pragma once
// A recordings store over a fake service, in a temporary folder, on the
// memory platform with its hand-driven clock.

#include "calls/MeetingRecordingService.h"
#include "calls/MeetingRecordingUploads.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QCoroTask>

#include <QList>
#include <QTemporaryDir>

// The service's answers, step by step: each call takes the next scripted
// answer of its kind (none scripted: success).
struct FakeMeetingService : MeetingRecordingService {
    QList<MeetingsAnswer> creates, targets, puts, marks, deletes;
    QStringList calls;
    QList<QJsonObject> putTargets;

    static MeetingsAnswer next(QList<MeetingsAnswer> &list, QJsonObject object = {})
    {
        if (!list.isEmpty())
            return list.takeFirst();
        MeetingsAnswer ok;
        ok.ok = true;
        ok.object = object;
        return ok;
    }
    QCoro::Task<MeetingsAnswer> createMeetingRecording(MeetingRecording r) override
    {
        calls << QStringLiteral("create ") + r.id;
        co_return next(creates, QJsonObject{{"id", r.id}, {"status", "recording"}});
    }
    QCoro::Task<MeetingsAnswer> requestMeetingUpload(QString id, qint64 bytes) override
    {
        calls << QStringLiteral("target %1 %2").arg(id).arg(bytes);
        co_return next(targets, QJsonObject{{"url", "https://store.example/put"}, {"method", "PUT"}});
    }
    QCoro::Task<MeetingsAnswer> putFile(QString path, QJsonObject target) override
    {
        calls << QStringLiteral("put");
        putTargets << target;
        co_return next(puts);
    }
    QCoro::Task<MeetingsAnswer> markMeetingUploaded(QString id, std::optional<double>, std::optional<QString>) override
    {
        calls << QStringLiteral("mark ") + id;
        co_return next(marks, QJsonObject{{"id", id}, {"status", "processing"}});
    }
    QCoro::Task<MeetingsAnswer> deleteMeeting(QString id) override
    {
        calls << QStringLiteral("delete ") + id;
        co_return next(deletes);
    }
};

inline MeetingsAnswer refused(int status, const QString &message = QStringLiteral("No."))
{
    MeetingsAnswer a;
    a.refusal = MeetingsRefusal{status, message, {}};
    return a;
}

inline MeetingsAnswer dropped()
{
    MeetingsAnswer a;
    a.error = QStringLiteral("Connection closed");
    return a;
}

struct StoreRig {
    platform::MemoryServices platform;
    QTemporaryDir dir;
    FakeMeetingService service;
    std::optional<QString> session;
    std::unique_ptr<MeetingRecordingUploads> store;

    StoreRig()
    {
        platform.defaults().setBool(QStringLiteral("is_connected_to_webapp"), true);
        platform.defaults().setString(QStringLiteral("connected_user_email"), QStringLiteral("dee@example.com"));
        MeetingRecordingUploads::Parts parts;
        parts.folder = dir.filePath(QStringLiteral("MeetingRecordings"));
        parts.defaults = &platform.defaults();
        parts.clock = &platform.clock();
        parts.scheduler = &platform.clock();
        parts.service = &service;
        parts.currentSessionId = [this] { return session; };
        parts.audioDuration = [](const QString &path) -> std::optional<double> {
            QFile f(path);
            return f.exists() ? std::optional<double>(double(f.size()) / 100.0) : std::nullopt;
        };
        store = std::make_unique<MeetingRecordingUploads>(std::move(parts));
    }
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }
    // A ready recording with `bytes` of audio.
    MeetingRecording addReady(const QString &startedAt, int bytes = 1000, std::optional<QString> owner = std::nullopt)
    {
        MeetingRecording r;
        r.id = newId();
        r.platform = QStringLiteral("zoom");
        r.startedAt = startedAt;
        r.state = QStringLiteral("ready");
        r.owner = owner;
        QString error;
        if (!store->add(r, &error))
            qFatal("add: %s", qPrintable(error));
        QFile audio(store->audioPath(r.id));
        audio.open(QIODevice::WriteOnly);
        audio.write(QByteArray(bytes, 'a'));
        return *store->recording(r.id);
    }
};
