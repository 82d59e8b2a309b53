#include "calls/MeetingRecordingUploads.h"

#include "calls/MeetingRecordingService.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace {

// Qt writes an object's keys sorted, indented.
QByteArray sidecarBytes(const MeetingRecording &record)
{
    return QJsonDocument(record.toJson()).toJson(QJsonDocument::Indented);
}

} // namespace

MeetingRecordingUploads::MeetingRecordingUploads(Parts parts, QObject *parent) : QObject(parent), m_p(std::move(parts))
{
    // The tick runs while a recording waits: a new one starts it again.
    connect(this, &MeetingRecordingUploads::recordingsChanged, this, [this] {
        if (m_timer && !m_tickTimer && !m_recordings.isEmpty())
            scheduleTick();
    });
}

QString MeetingRecordingUploads::audioPath(const QString &id) const
{
    return QDir(m_p.folder).filePath(id + QStringLiteral(".aac"));
}

std::optional<MeetingRecording> MeetingRecordingUploads::recording(const QString &id) const
{
    for (const auto &r : m_recordings)
        if (r.id == id)
            return r;
    return std::nullopt;
}

QString MeetingRecordingUploads::connectedEmail() const
{
    return settings::read(*m_p.defaults, foundationsettings::kConnectedUserEmail);
}

bool MeetingRecordingUploads::writeRecord(const MeetingRecording &record, QString *error)
{
    if (!MeetingRecording::isSafeId(record.id)) {
        if (error)
            *error = QStringLiteral("not a recording id");
        return false;
    }
    QSaveFile file(QDir(m_p.folder).filePath(record.id + QStringLiteral(".json")));
    if (!file.open(QIODevice::WriteOnly) || file.write(sidecarBytes(record)) < 0
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool MeetingRecordingUploads::add(MeetingRecording record, QString *error)
{
    if (!Paths::makePrivateFolder(m_p.folder, error))
        return false;
    if (!record.owner) {
        const QString email = connectedEmail();
        if (!email.isEmpty())
            record.owner = email;
    }
    if (!writeRecord(record, error))
        return false;
    m_recordings.append(record);
    Q_EMIT recordingsChanged();
    return true;
}

void MeetingRecordingUploads::saveRecord(const MeetingRecording &record)
{
    QString error;
    if (!writeRecord(record, &error))
        verboseLog(QStringLiteral("[MeetingUploads] the record of %1 could not be saved: %2").arg(record.id, error));
}

void MeetingRecordingUploads::put(const MeetingRecording &record)
{
    for (auto &r : m_recordings)
        if (r.id == record.id) {
            r = record;
            Q_EMIT recordingsChanged();
            return;
        }
    m_recordings.append(record);
    Q_EMIT recordingsChanged();
}

void MeetingRecordingUploads::removeFiles(const QString &id)
{
    m_recordings.removeIf([&id](const MeetingRecording &r) { return r.id == id; });
    Q_EMIT recordingsChanged();
    if (!MeetingRecording::isSafeId(id))
        return; // never a path made of anything but a recording id
    QFile::remove(audioPath(id));
    QFile::remove(QDir(m_p.folder).filePath(id + QStringLiteral(".json")));
}

void MeetingRecordingUploads::discard(const QString &id)
{
    const auto record = recording(id);
    const bool hadMeeting = record && record->hasMeeting;
    removeFiles(id);
    if (!hadMeeting || !m_p.service)
        return;
    QPointer<MeetingRecordingUploads> self(this);
    MeetingRecordingService *service = m_p.service;
    [](QPointer<MeetingRecordingUploads> self, MeetingRecordingService *service, QString id) -> QCoro::Task<> {
        auto task = service->deleteMeeting(id);
        const MeetingsAnswer answer = co_await std::move(task);
        if (!self)
            co_return;
        if (answer.ok) {
            // The list still shows the meeting as uploading: it is read again.
            verboseLog(QStringLiteral("[MeetingUploads] the short recording's meeting was deleted"));
            if (self->m_p.meetingDeleted)
                self->m_p.meetingDeleted();
            co_return;
        }
        verboseLog(QStringLiteral("[MeetingUploads] the short recording's meeting could not be deleted: %1")
                       .arg(answer.refusal ? answer.refusal->message : answer.error));
    }(self, service, id);
}

bool MeetingRecordingUploads::meetingExistsAlready(const MeetingsAnswer &created)
{
    // A meeting made by an earlier try whose answer never arrived: the service refuses
    // to make it twice, and the recording carries on with it.
    return created.refusal && created.refusal->status == 409;
}

void MeetingRecordingUploads::noteMeetingMade(const QString &id, const MeetingRecording &before,
                                              const MeetingsAnswer &created)
{
    MeetingRecording current = recording(id).value_or(before);
    current.hasMeeting = true;
    put(current);
    saveRecord(current);
    if (created.ok && m_p.meetingChanged)
        m_p.meetingChanged(created.object);
}

QCoro::Task<std::optional<MeetingsRefusal>> MeetingRecordingUploads::registerMeeting(QString id)
{
    const auto record = recording(id);
    if (!settings::read(*m_p.defaults, foundationsettings::kIsConnectedToWebapp) || !record || record->hasMeeting
        || !m_p.service)
        co_return std::nullopt;
    QPointer<MeetingRecordingUploads> self(this);
    auto task = m_p.service->createMeetingRecording(*record);
    const MeetingsAnswer answer = co_await std::move(task);
    if (!self)
        co_return std::nullopt;
    if (answer.ok || meetingExistsAlready(answer)) {
        noteMeetingMade(id, *record, answer);
        co_return std::nullopt;
    }
    if (answer.refusal && answer.refusal->status == 429)
        co_return answer.refusal;
    verboseLog(QStringLiteral("[MeetingUploads] the server did not take the new recording yet: %1")
                   .arg(answer.refusal ? answer.refusal->message : answer.error));
    co_return std::nullopt;
}

void MeetingRecordingUploads::loadRecordings()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QList<MeetingRecording> list;
    const QDir dir(m_p.folder);
    const std::optional<QString> session = m_p.currentSessionId ? m_p.currentSessionId() : std::nullopt;
    for (const QString &name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const std::optional<QByteArray> bytes = regularfile::read(dir.filePath(name), 1 << 20).bytes;
        if (!bytes)
            continue;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes);
        auto record = doc.isObject() ? MeetingRecording::fromJson(doc.object()) : std::nullopt;
        // Only a record named by its own lower-case UUID is the store's.
        if (!record || !MeetingRecording::isSafeId(record->id) || name != record->id + QStringLiteral(".json"))
            continue;
        if (record->state == QLatin1String("recording") && (!session || *session != record->id)) {
            record->state = QStringLiteral("ready");
            const QString audio = audioPath(record->id);
            record->durationSeconds = m_p.audioDuration ? m_p.audioDuration(audio) : std::nullopt;
            const QFileInfo info(audio);
            const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
            record->endedAt = MeetingRecording::timestamp(modified.isValid() ? modified : m_p.clock->now());
            verboseLog(QStringLiteral("[MeetingUploads] a recording cut off by a quit is sent as it is (%1 s)")
                           .arg(qint64(record->durationSeconds.value_or(0))));
            saveRecord(*record);
        }
        list.append(*record);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const MeetingRecording &a, const MeetingRecording &b) { return a.startedAt < b.startedAt; });
    m_recordings = list;
    Q_EMIT recordingsChanged();
    if (!list.isEmpty())
        verboseLog(QStringLiteral("[MeetingUploads] %1 recording(s) waiting").arg(list.size()));
}

void MeetingRecordingUploads::startTimer()
{
    loadRecordings();
    if (m_timer)
        return;
    m_timer = true;
    tick();
}

void MeetingRecordingUploads::tick()
{
    if (!m_recordings.isEmpty() && !m_tickTimer)
        scheduleTick();
    sendDue();
}

void MeetingRecordingUploads::scheduleTick()
{
    m_tickTimer = m_p.scheduler->schedule(kTickMs, this, [this] {
        m_tickTimer = 0;
        tick();
    });
}

void MeetingRecordingUploads::sendDue()
{
    if (m_sending || !m_p.service)
        return;
    if (!settings::read(*m_p.defaults, foundationsettings::kIsConnectedToWebapp))
        return;
    const QString email = connectedEmail();
    const QDateTime now = m_p.clock->now();
    for (const auto &r : m_recordings) {
        if (r.state != QLatin1String("ready"))
            continue;
        if (r.owner && r.owner->compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (r.nextTryAt && *r.nextTryAt > now)
            continue;
        m_sending = r.id;
        Q_EMIT sendingChanged();
        QPointer<MeetingRecordingUploads> self(this);
        [](QPointer<MeetingRecordingUploads> self, QString id) -> QCoro::Task<> {
            auto task = self->upload(id);
            co_await std::move(task);
            if (!self)
                co_return;
            self->m_sending.reset();
            Q_EMIT self->sendingChanged();
            self->sendDue();
        }(self, r.id);
        return;
    }
}

QCoro::Task<> MeetingRecordingUploads::upload(QString id)
{
    auto found = recording(id);
    if (!found)
        co_return;
    MeetingRecording record = *found;
    const QFileInfo audio(audioPath(id));
    if (!MeetingRecording::isSafeId(id) || !audio.exists() || audio.size() <= 0) {
        verboseLog(QStringLiteral("[MeetingUploads] recording %1 has no sound; removed").arg(id));
        discard(id);
        co_return;
    }
    const qint64 size = audio.size();
    record.tries += 1;
    put(record);
    saveRecord(record);
    QPointer<MeetingRecordingUploads> self(this);
    MeetingRecordingService *service = m_p.service;
    if (!record.hasMeeting) {
        auto task = service->createMeetingRecording(record);
        const MeetingsAnswer created = co_await std::move(task);
        if (!self)
            co_return;
        if (!created.ok && !meetingExistsAlready(created)) {
            noteFailure(id, created);
            co_return;
        }
        noteMeetingMade(id, record, created);
    }
    auto targetTask = service->requestMeetingUpload(id, size);
    const MeetingsAnswer target = co_await std::move(targetTask);
    if (!self)
        co_return;
    bool arrived = target.refusal && target.refusal->status == 409;
    if (!target.ok && !arrived) {
        noteFailure(id, target);
        co_return;
    }
    if (target.ok) {
        auto putTask = service->putFile(audio.filePath(), target.object);
        const MeetingsAnswer putAnswer = co_await std::move(putTask);
        if (!self)
            co_return;
        if (!putAnswer.ok && !(putAnswer.refusal && putAnswer.refusal->status == 409)) {
            noteFailure(id, putAnswer);
            co_return;
        }
        if (putAnswer.ok)
            verboseLog(QStringLiteral("[MeetingUploads] recording %1 uploaded (%2 KB)").arg(id).arg(size / 1024));
    }
    auto markTask = service->markMeetingUploaded(id, record.durationSeconds, record.endedAt);
    const MeetingsAnswer marked = co_await std::move(markTask);
    if (!self)
        co_return;
    if (!marked.ok) {
        noteFailure(id, marked);
        co_return;
    }
    verboseLog(QStringLiteral("[MeetingUploads] recording %1 is with the server: %2")
                   .arg(id, marked.object.value(QStringLiteral("status")).toString()));
    removeFiles(id);
    if (m_p.meetingChanged)
        m_p.meetingChanged(marked.object);
}

qint64 MeetingRecordingUploads::pauseSeconds(int tries, std::optional<int> status)
{
    if (status && *status == 413)
        return kTooLargePauseSeconds;
    const int exponent = std::min(std::max(tries - 1, 0), 20);
    return std::min<qint64>(30LL << exponent, kMostPauseSeconds);
}

void MeetingRecordingUploads::noteFailure(const QString &id, const MeetingsAnswer &answer)
{
    auto found = recording(id);
    if (!found)
        return;
    MeetingRecording record = *found;
    if (answer.refusal && answer.refusal->status == 404)
        record.hasMeeting = false;
    record.problem = answer.refusal ? answer.refusal->message : QString::fromLatin1(kNoServer);
    record.upgradeURL = answer.refusal ? answer.refusal->upgradeURL : std::nullopt;
    const qint64 pause = pauseSeconds(record.tries,
                                      answer.refusal ? std::optional<int>(answer.refusal->status) : std::nullopt);
    record.nextTryAt = m_p.clock->now().addSecs(pause);
    put(record);
    saveRecord(record);
    verboseLog(QStringLiteral("[MeetingUploads] recording %1 not sent (try %2): %3; next in %4 s")
                   .arg(id)
                   .arg(record.tries)
                   .arg(answer.refusal ? answer.refusal->message : answer.error)
                   .arg(pause));
}

void MeetingRecordingUploads::discardRecordingsOfCurrentAccount()
{
    const QString email = connectedEmail();
    QStringList ids;
    for (const auto &r : m_recordings)
        if ((!r.owner || r.owner->compare(email, Qt::CaseInsensitive) == 0) && (!m_sending || *m_sending != r.id))
            ids << r.id;
    for (const QString &id : ids)
        removeFiles(id);
}

#include "moc_MeetingRecordingUploads.cpp"
