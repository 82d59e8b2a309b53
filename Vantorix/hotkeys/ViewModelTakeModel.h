#pragma once
// The voice keys' view of the one dictation view model, held weakly.

#include "hotkeys/VoiceTakeModel.h"

#include <QPointer>

class ContentViewModel;

class ViewModelTakeModel : public VoiceTakeModel {
    Q_OBJECT
public:
    explicit ViewModelTakeModel(ContentViewModel *viewModel, QObject *parent = nullptr);

    bool isAvailable() const override { return !m_vm.isNull(); }
    bool isActiveRecordingMode() const override;
    bool chatModeEnabled() const override;
    void setChatModeEnabled(bool on) override;
    bool isRecording() const override;
    bool isTranscribing() const override;
    void setActiveTranslation(const std::optional<TakeTranslation> &translation) override;
    void setCurrentRecordingMode(RecordingMode mode) override;
    void showToast(const QString &message, ToastType type, double maxDuration) override;

private:
    QPointer<ContentViewModel> m_vm;
};
