#include "pages/RecordPageModel.h"

#include "pipeline/ContentViewModel.h"

#include <utility>

RecordPageModel::RecordPageModel(ContentViewModel &viewModel, Sources sources, QObject *parent)
    : QObject(parent), m_viewModel(&viewModel), m_sources(std::move(sources))
{
    for (auto signal : {&ContentViewModel::isRecordingChanged, &ContentViewModel::isTranscribingChanged,
                        &ContentViewModel::permissionStatusMessageChanged, &ContentViewModel::transcriptionTextChanged})
        connect(&viewModel, signal, this, &RecordPageModel::changed);
}

bool RecordPageModel::isRecording() const
{
    return m_viewModel && m_viewModel->isRecording();
}

bool RecordPageModel::isTranscribing() const
{
    return m_viewModel && m_viewModel->isTranscribing();
}

QString RecordPageModel::symbol() const
{
    return isRecording() ? QStringLiteral("waveform") : QStringLiteral("mic");
}

QString RecordPageModel::title() const
{
    return isRecording() ? QStringLiteral("Listening") : QStringLiteral("A little less typing.");
}

QString RecordPageModel::line() const
{
    return isRecording() ? QStringLiteral("Speak naturally. Stop when you're ready.")
                         : QStringLiteral("Just talk. Vantorix handles the rest.");
}

QString RecordPageModel::buttonText() const
{
    return isRecording() ? QStringLiteral("Stop recording") : QStringLiteral("Start recording");
}

QString RecordPageModel::buttonSymbol() const
{
    return isRecording() ? QStringLiteral("stop.fill") : QStringLiteral("mic.fill");
}

QString RecordPageModel::statusLine() const
{
    return m_viewModel ? m_viewModel->permissionStatusMessage() : QString();
}

QString RecordPageModel::resultText() const
{
    return m_viewModel ? m_viewModel->transcriptionText() : QString();
}

void RecordPageModel::toggleRecording()
{
    if (!m_viewModel || isTranscribing())
        return;
    if (isRecording()) {
        m_viewModel->stopRecordingAndTranscribe();
        return;
    }
    // Always a plain transcription, whatever the last take was.
    m_viewModel->prepareTake(RecordingMode::Transcription, false);
    m_viewModel->startRecording();
}

void RecordPageModel::copyTranscript()
{
    const QString text = resultText();
    if (!m_viewModel || text.isEmpty())
        return;
    if (m_sources.copy)
        m_sources.copy(text);
    m_viewModel->showToastMessage(QStringLiteral("Copied"), ToastType::Success, 2);
}

void RecordPageModel::pasteTranscript()
{
    const QString text = resultText();
    if (text.isEmpty())
        return;
    if (m_sources.pasteIntoLastApp)
        m_sources.pasteIntoLastApp(text);
    else if (m_viewModel)
        m_viewModel->showToastMessage(QStringLiteral("Pasting into another application is not available."),
                                      ToastType::Warning, 4);
}

#include "moc_RecordPageModel.cpp"
