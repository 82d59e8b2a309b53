#include "account/TryStepModel.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationFeedback.h"

#include <QPointer>

TryStepModel::TryStepModel(ContentViewModel &viewModel, Scheduler &scheduler, Hooks hooks, QObject *parent)
    : QObject(parent), m_vm(viewModel), m_scheduler(scheduler), m_hooks(std::move(hooks))
{
    m_wasRecording = m_vm.isRecording();
    m_wasTranscribing = m_vm.isTranscribing();
    connect(&m_vm, &ContentViewModel::isRecordingChanged, this, &TryStepModel::recordingChanged);
    connect(&m_vm, &ContentViewModel::isTranscribingChanged, this, &TryStepModel::transcribingChanged);
}

TryStepModel::~TryStepModel()
{
    if (m_finish)
        m_scheduler.cancel(m_finish);
    if (m_clickStart)
        m_scheduler.cancel(m_clickStart);
}

void TryStepModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT changed();
}

QStringList TryStepModel::keycapLabels() const
{
    return m_hooks.keycapLabels ? m_hooks.keycapLabels() : QStringList();
}

bool TryStepModel::isRecording() const
{
    return m_vm.isRecording();
}
bool TryStepModel::isTranscribing() const
{
    return m_vm.isTranscribing();
}

bool TryStepModel::isDone() const
{
    return !m_text.trimmed().isEmpty() && !isRecording() && !isTranscribing();
}

QString TryStepModel::title() const
{
    return isDone() ? QStringLiteral("That’s how it works") : QStringLiteral("Say a sentence");
}

QString TryStepModel::detail() const
{
    if (isDone())
        return QStringLiteral("Your words appear wherever your cursor is.");
    return QStringLiteral("Hold ") + keycapLabels().join(QLatin1Char('+'))
        + QStringLiteral(" and talk. Let go to finish.");
}

QString TryStepModel::statusLine() const
{
    if (isRecording())
        return m_startedByClick ? QStringLiteral("Listening. Click the key to finish.")
                                : QStringLiteral("Listening. Let go to finish.");
    if (isTranscribing())
        return QStringLiteral("Writing…");
    if (m_problem)
        return *m_problem;
    return QStringLiteral("Or click the key.");
}

QString TryStepModel::keyTooltip() const
{
    return isRecording() ? QStringLiteral("Click to stop") : QStringLiteral("Click to start, or hold the keys");
}

QString TryStepModel::keyAccessibilityLabel() const
{
    return isRecording() ? QStringLiteral("Stop") : QStringLiteral("Start a take");
}

void TryStepModel::toggleTakeByClick()
{
    if (m_vm.isRecording()) {
        m_vm.stopRecordingAndTranscribe();
        return;
    }
    m_text.clear();
    m_problem.reset();
    if (m_hooks.focusReceiver)
        m_hooks.focusReceiver();
    m_startedByClick = true;
    Q_EMIT changed();
    QPointer<TryStepModel> self(this);
    if (m_clickStart)
        m_scheduler.cancel(m_clickStart);
    m_clickStart = m_scheduler.schedule(kClickStartDelayMs, this, [self] {
        if (!self)
            return;
        self->m_clickStart = 0;
        self->m_vm.prepareTake(RecordingMode::Transcription);
        self->m_vm.startRecording();
    });
}

void TryStepModel::finishTake()
{
    if (!m_text.trimmed().isEmpty())
        return;
    if (m_vm.isRecording() || m_vm.isTranscribing())
        return;
    const QString t = m_vm.transcriptionText().trimmed();
    if (t.isEmpty())
        m_problem = QStringLiteral("Didn’t catch that. Try again.");
    else if (DictationFeedback::looksLikeErrorMessage(t))
        m_problem = t;
    else
        m_text = t;
    Q_EMIT changed();
}

void TryStepModel::toggleKeyEditor()
{
    m_keysBeforeEdit = keycapLabels();
    m_isEditingKey = !m_isEditingKey;
    Q_EMIT changed();
}

void TryStepModel::keyEditorDone()
{
    m_isEditingKey = false;
    if (keycapLabels() != m_keysBeforeEdit) {
        m_text.clear();
        if (m_hooks.focusReceiver)
            m_hooks.focusReceiver();
    }
    Q_EMIT changed();
}

void TryStepModel::done()
{
    if (m_hooks.onDone)
        m_hooks.onDone();
}

void TryStepModel::recordingChanged()
{
    const bool recording = m_vm.isRecording();
    if (recording == m_wasRecording)
        return;
    m_wasRecording = recording;
    if (recording)
        m_problem.reset();
    else
        m_startedByClick = false;
    Q_EMIT changed();
}

void TryStepModel::transcribingChanged()
{
    const bool transcribing = m_vm.isTranscribing();
    const bool ended = m_wasTranscribing && !transcribing;
    m_wasTranscribing = transcribing;
    if (ended) {
        QPointer<TryStepModel> self(this);
        m_finish = m_scheduler.schedule(kFinishDelayMs, this, [self] {
            if (!self)
                return;
            self->m_finish = 0;
            self->finishTake();
        });
    }
    Q_EMIT changed();
}

#include "moc_TryStepModel.cpp"
