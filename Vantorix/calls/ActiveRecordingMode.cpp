#include "calls/ActiveRecordingMode.h"

#include "foundation/FileLog.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeFiles.h"

#include <QFile>
#include <QJsonObject>

ActiveRecordingMode::ActiveRecordingMode(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{}

std::optional<ActiveRecordingMode::Switch> ActiveRecordingMode::switchIn(const QString &text, const QVariantMap &data)
{
    const QVariant command = data.value(QStringLiteral("recording_command"));
    if (command.typeId() == QMetaType::QVariantMap || command.typeId() == QMetaType::QJsonObject) {
        const QVariantMap c = command.typeId() == QMetaType::QJsonObject ? command.toJsonObject().toVariantMap()
                                                                         : command.toMap();
        const QVariant id = c.value(QStringLiteral("recording_id"));
        if (id.typeId() == QMetaType::QString) {
            const QVariant quality = c.value(QStringLiteral("quality"));
            const QVariant title = c.value(QStringLiteral("title"));
            Switch s;
            s.id = id.toString();
            s.quality = quality.typeId() == QMetaType::QString ? quality.toString() : QStringLiteral("standard");
            s.title = title.typeId() == QMetaType::QString ? title.toString() : QStringLiteral("Untitled Recording");
            s.structured = true;
            return s;
        }
    }
    const QString marker = QString::fromLatin1(kMarker);
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QStringList fields = text.mid(at + marker.size()).split(QLatin1Char(':'));
    if (fields.size() < 4)
        return std::nullopt;
    Switch s;
    s.id = fields.at(0);
    s.quality = fields.at(1);
    s.title = fields.at(2).isEmpty() ? QStringLiteral("Untitled Recording") : fields.at(2);
    return s;
}

void ActiveRecordingMode::activateRecordingMode(const QString &text, const QVariantMap &data)
{
    const auto s = switchIn(text, data);
    if (!s || !m_vm)
        return;
    if (s->structured) {
        verboseLog(QStringLiteral("[ContentViewModel] 🔴 ACTIVATING RECORDING MODE FROM STRUCTURED DATA - ID: %1, "
                                  "Title: %2")
                       .arg(s->id, s->title));
        // The answer that carried the switch is delivered first; the recording's take starts after it.
        QPointer<ActiveRecordingMode> self(this);
        const Switch begin = *s;
        QMetaObject::invokeMethod(
            this,
            [self, begin] {
                if (self && self->m_vm)
                    self->m_vm->beginActiveRecording(begin.id, begin.title, begin.quality);
            },
            Qt::QueuedConnection);
        return;
    }
    // Text a model wrote does not switch the microphone on by itself: the user is asked.
    verboseLog(
        QStringLiteral("[ContentViewModel] A reply asks for a recording - ID: %1, Title: %2").arg(s->id, s->title));
    if (!m_sources.askToRecord)
        return;
    QPointer<ActiveRecordingMode> self(this);
    const Switch asked = *s;
    m_sources.askToRecord(asked.title, [self, asked] {
        if (!self || !self->m_vm)
            return;
        verboseLog(QStringLiteral("[ContentViewModel] 🔴 ACTIVATING RECORDING MODE - ID: %1, Title: %2")
                       .arg(asked.id, asked.title));
        self->m_vm->beginActiveRecording(asked.id, asked.title, asked.quality);
    });
}

void ActiveRecordingMode::stopActiveRecordingMode()
{
    if (!m_vm || !m_vm->isActiveRecordingMode() || !m_vm->take().activeRecordingId)
        return;
    verboseLog(QStringLiteral("[ContentViewModel] 🛑 Stopping active recording mode - ID: %1")
                   .arg(*m_vm->take().activeRecordingId));
    if (m_vm->isRecording())
        m_vm->stopActiveRecordingForUpload();
    else
        showActiveRecordingStopped();
}

void ActiveRecordingMode::showActiveRecordingStopped()
{
    if (!m_vm)
        return;
    m_vm->clearActiveRecordingMode();
    m_vm->showToastMessage(QStringLiteral("🔴 Active Recording Stopped"), ToastType::Info, 2);
}

bool ActiveRecordingMode::sendVoiceChatOverHTTP(const QString &, const PendingNetworkRequest &)
{
    return false; // voice chat is the chat services' (the program's recording modes send it there)
}

bool ActiveRecordingMode::uploadActiveRecording(const QString &file, qint64 size)
{
    if (!m_vm)
        return false;
    const TakeSession &take = m_vm->take();
    if (!take.activeRecordingId || !take.activeRecordingTitle) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Missing recording ID or title for upload"));
        m_vm->endActiveRecordingUpload();
        showActiveRecordingStopped();
        return true;
    }
    verboseLog(QStringLiteral("[ContentViewModel] 📁 Uploading recording: %1 (%2 bytes)")
                   .arg(*take.activeRecordingId)
                   .arg(size));
    ActiveRecordingUpload::Fields fields;
    fields.deviceID = m_sources.deviceID ? m_sources.deviceID() : QString();
    fields.recordingID = *take.activeRecordingId;
    fields.title = *take.activeRecordingTitle;
    fields.quality = take.activeRecordingQuality.value_or(QStringLiteral("standard"));
    fields.durationSeconds = ActiveRecordingUpload::durationSeconds(takes::audioFileDuration(file));
    if (!QFile::exists(file)) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Failed to read recording file"));
        m_vm->endActiveRecordingUpload();
        showActiveRecordingStopped();
        return true;
    }
    QPointer<ActiveRecordingMode> self(this);
    QString why;
    const bool sent = m_sources.send
        && m_sources.send(
            fields, file,
            [self, file](ActiveRecordingUpload::Answer answer) {
                if (self)
                    self->finishUpload(file, answer);
            },
            &why);
    if (!sent) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Failed to prepare authenticated upload request: %1").arg(why));
        m_vm->endActiveRecordingUpload();
        showActiveRecordingStopped();
        m_vm->showToastMessage(QStringLiteral("❌ Upload failed: Please sign in again"), ToastType::Error, 3);
        return true;
    }
    verboseLog(QStringLiteral("[ContentViewModel] 📤 Sending recording upload request"));
    m_uploading = true;
    Q_EMIT uploadingChanged(true);
    return true;
}

void ActiveRecordingMode::finishUpload(const QString &file, const ActiveRecordingUpload::Answer &answer)
{
    m_uploading = false;
    Q_EMIT uploadingChanged(false);
    if (!m_vm)
        return;
    m_vm->endActiveRecordingUpload();
    QString toast;
    ToastType type = ToastType::Error;
    if (answer.transportError) {
        verboseLog(QStringLiteral("[ContentViewModel] ❌ Recording upload error: %1").arg(*answer.transportError));
        toast = QStringLiteral("❌ Upload failed: ") + *answer.transportError;
    } else {
        verboseLog(QStringLiteral("[ContentViewModel] Upload response status: %1").arg(answer.status));
        if (ActiveRecordingUpload::confirmed(answer)) {
            verboseLog(QStringLiteral("[ContentViewModel] ✅ Recording uploaded successfully"));
            toast = QStringLiteral("✅ Recording uploaded successfully");
            type = ToastType::Success;
        } else if (answer.status == 200 || answer.status == 201) {
            verboseLog(QStringLiteral("[ContentViewModel] ❌ Upload succeeded but response indicates failure"));
            toast = QStringLiteral("❌ Upload completed but may have failed");
        } else {
            verboseLog(QStringLiteral("[ContentViewModel] ❌ Upload failed with status: %1").arg(answer.status));
            toast = QStringLiteral("❌ Upload failed (Status: %1)").arg(answer.status);
        }
    }
    // The take is deleted only when the service confirmed it; otherwise it stays
    // with the kept takes (the day-old clean-up removes it later).
    if (ActiveRecordingUpload::confirmed(answer))
        QFile::remove(file);
    else
        verboseLog(QStringLiteral("[ContentViewModel] The recording is kept: %1").arg(file));
    showActiveRecordingStopped();
    m_vm->showToastMessage(toast, type, 3);
}

#include "moc_ActiveRecordingMode.cpp"
