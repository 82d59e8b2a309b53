#include "hotkeys/ViewModelTakeModel.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"

ViewModelTakeModel::ViewModelTakeModel(ContentViewModel *viewModel, QObject *parent)
    : VoiceTakeModel(parent), m_vm(viewModel)
{
    if (viewModel)
        connect(viewModel, &ContentViewModel::chatModeEnabledChanged, this, &VoiceTakeModel::chatModeEnabledChanged);
}

bool ViewModelTakeModel::isActiveRecordingMode() const
{
    return m_vm && m_vm->isActiveRecordingMode();
}
bool ViewModelTakeModel::chatModeEnabled() const
{
    return m_vm && m_vm->chatModeEnabled();
}

void ViewModelTakeModel::setChatModeEnabled(bool on)
{
    if (m_vm)
        m_vm->preferences().setChatModeEnabled(on);
}

bool ViewModelTakeModel::isRecording() const
{
    return m_vm && m_vm->isRecording();
}
bool ViewModelTakeModel::isTranscribing() const
{
    return m_vm && m_vm->isTranscribing();
}

void ViewModelTakeModel::setActiveTranslation(const std::optional<TakeTranslation> &translation)
{
    if (m_vm)
        m_vm->translateNextTake(translation);
}

void ViewModelTakeModel::setCurrentRecordingMode(RecordingMode mode)
{
    if (m_vm)
        m_vm->prepareTake(mode);
}

void ViewModelTakeModel::showToast(const QString &message, ToastType type, double maxDuration)
{
    if (m_vm)
        m_vm->showToastMessage(message, type, maxDuration);
}

#include "moc_ViewModelTakeModel.cpp"
