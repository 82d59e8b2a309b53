#include "pipeline/TakeControl.h"

#include "pipeline/ContentViewModel.h"

#include "foundation/FileLog.h"

#include <QPointer>

TakeControl::TakeControl(ContentViewModel *viewModel, Hooks hooks, QObject *parent)
    : QObject(parent), m_vm(viewModel), m_hooks(std::move(hooks))
{}

void TakeControl::handleHotkeyPress()
{
    const MicrophoneAccess access = m_hooks.microphoneAccess ? m_hooks.microphoneAccess()
                                                             : MicrophoneAccess::Authorized;
    QPointer<TakeControl> self(this);
    switch (access) {
    case MicrophoneAccess::Authorized:
        if (m_vm)
            m_vm->prewarmAudioEngine();
        showRecordingWindow();
        return;
    case MicrophoneAccess::NotDetermined:
        verboseLog(QStringLiteral("[TakeControl] ⚠️ Microphone permission not determined - requesting permission"));
        if (m_hooks.requestMicrophoneAccess)
            m_hooks.requestMicrophoneAccess([self](bool granted) {
                verboseLog(
                    granted ? QStringLiteral(
                        "[TakeControl] ✅ Microphone permission granted - user should press Fn again to start recording")
                            : QStringLiteral("[TakeControl] ❌ Microphone permission denied"));
                if (!self)
                    return;
                QMetaObject::invokeMethod(
                    self,
                    [self, granted] {
                        if (!self)
                            return;
                        if (granted) {
                            if (self->m_vm)
                                self->m_vm->prewarmAudioEngine();
                        } else if (self->m_hooks.showMicrophonePermissionWindow) {
                            self->m_hooks.showMicrophonePermissionWindow();
                        }
                    },
                    Qt::QueuedConnection);
            });
        return;
    case MicrophoneAccess::Denied:
    case MicrophoneAccess::Restricted:
        verboseLog(
            QStringLiteral("[TakeControl] ⚠️ Microphone permission denied/restricted - showing instructions"));
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self && self->m_hooks.showMicrophonePermissionWindow)
                    self->m_hooks.showMicrophonePermissionWindow();
            },
            Qt::QueuedConnection);
        return;
    }
}

void TakeControl::showRecordingWindow()
{
    if (m_hooks.isTerminating && m_hooks.isTerminating())
        return;
    verboseLog(QStringLiteral("[TakeControl] showRecordingWindow called"));
    if (!m_vm) {
        verboseLog(QStringLiteral("[TakeControl] ❌ ERROR: viewModel is nil!"));
        return;
    }
    if (m_vm->hasTailFallback()) {
        m_vm->recordingTailFinished(QStringLiteral("interrupted"));
        QPointer<TakeControl> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->showRecordingWindow();
            },
            Qt::QueuedConnection);
        return;
    }
    if (m_vm->isRecording()) {
        verboseLog(QStringLiteral("[TakeControl] Already recording, skipping duplicate start"));
        return;
    }
    if (m_hooks.showFloatingBar)
        m_hooks.showFloatingBar();
    verboseLog(QStringLiteral("[TakeControl] About to call viewModel.startRecording()"));
    m_vm->startRecording();
    verboseLog(QStringLiteral("[TakeControl] Called viewModel.startRecording()"));
}

void TakeControl::stopRecordingAndTranscribe(std::optional<double> releasedAt)
{
    verboseLog(QStringLiteral("[TakeControl] stopRecordingAndTranscribe called"));
    if (!m_vm) {
        verboseLog(QStringLiteral("[TakeControl] ❌ ERROR: viewModel is nil in stopRecordingAndTranscribe!"));
        return;
    }
    m_vm->stopRecording(releasedAt);
}

void TakeControl::cancelRecording()
{
    verboseLog(QStringLiteral("[TakeControl] cancelRecording called"));
    if (!m_vm) {
        verboseLog(QStringLiteral("[TakeControl] ❌ ERROR: viewModel is nil in cancelRecording!"));
        return;
    }
    if (m_vm->isRecording() || m_vm->isTranscribing() || m_vm->isTakeStartWaiting()) {
        verboseLog(QStringLiteral("[TakeControl] Canceling active recording flow"));
        m_vm->cancelRecording();
    }
    verboseLog(QStringLiteral("[TakeControl] Recording canceled successfully"));
}

QList<TranscriptionModel> cachedTranscriptionModels(const UserDefaults &settings, const QString &placeholderCode)
{
    const QList<TranscriptionModel> cached = TranscriptionModel::loadCachedCatalog(settings);
    if (!cached.isEmpty())
        return cached;
    TranscriptionModel placeholder;
    placeholder.code = placeholderCode;
    placeholder.name = placeholderCode;
    placeholder.description = QString::fromUtf8("Loading models\u2026");
    return {placeholder};
}

#include "moc_TakeControl.cpp"
