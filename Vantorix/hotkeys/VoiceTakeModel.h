#pragma once
// What the voice keys read and write of the dictation view model: whether a
// take records or waits for its text, whether chat or a long active recording
// is on, the recording mode and translation of the take, and the toast. An
// unavailable model (none wired, or the view model is gone) makes every key
// event do nothing.

#include "foundation/RecordingMode.h"
#include "foundation/ToastType.h"
#include "transcription/TakeTranslation.h"

#include <QObject>
#include <optional>

class VoiceTakeModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isAvailable() const = 0;
    virtual bool isActiveRecordingMode() const = 0;
    virtual bool chatModeEnabled() const = 0;
    virtual void setChatModeEnabled(bool on) = 0;
    virtual bool isRecording() const = 0;
    virtual bool isTranscribing() const = 0;
    virtual void setActiveTranslation(const std::optional<TakeTranslation> &translation) = 0;
    virtual void setCurrentRecordingMode(RecordingMode mode) = 0;
    virtual void showToast(const QString &message, ToastType type, double maxDuration) = 0;

Q_SIGNALS:
    void chatModeEnabledChanged();
};

class UnavailableVoiceTakeModel : public VoiceTakeModel {
    Q_OBJECT
public:
    using VoiceTakeModel::VoiceTakeModel;
    bool isAvailable() const override { return false; }
    bool isActiveRecordingMode() const override { return false; }
    bool chatModeEnabled() const override { return false; }
    void setChatModeEnabled(bool) override {}
    bool isRecording() const override { return false; }
    bool isTranscribing() const override { return false; }
    void setActiveTranslation(const std::optional<TakeTranslation> &) override {}
    void setCurrentRecordingMode(RecordingMode) override {}
    void showToast(const QString &, ToastType, double) override {}
};
