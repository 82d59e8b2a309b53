#pragma once
// The onboarding's last step: a real first take. The step keeps a hidden,
// focused editor so the ordinary pipeline types the transcript into it; when
// nothing arrives, 0.8 seconds after transcription ends the view model's last
// transcript is shown instead (or a problem line).

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ContentViewModel;

class TryStepModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFinishDelayMs = 800;
    static constexpr qint64 kClickStartDelayMs = 50;

    struct Hooks {
        std::function<QStringList()> keycapLabels; // the dictation shortcut's labels
        std::function<void()> onDone;
        std::function<void()> focusReceiver; // gives the hidden editor the focus
    };

    TryStepModel(ContentViewModel &viewModel, Scheduler &scheduler, Hooks hooks, QObject *parent = nullptr);
    ~TryStepModel() override;

    ContentViewModel &viewModel() const { return m_vm; }
    QString text() const { return m_text; }
    void setText(const QString &text); // the hidden editor's contents
    std::optional<QString> problem() const { return m_problem; }
    bool startedByClick() const { return m_startedByClick; }
    bool isEditingKey() const { return m_isEditingKey; }
    QStringList keycapLabels() const;
    bool isDone() const;
    bool isRecording() const;
    bool isTranscribing() const;

    QString title() const;
    QString detail() const;
    QString statusLine() const;
    QString keyTooltip() const;
    QString keyAccessibilityLabel() const;
    bool skipVisible() const { return !isRecording() && !isTranscribing(); }

    void toggleTakeByClick();
    void finishTake();
    void toggleKeyEditor();
    void keyEditorDone();
    void shortcutChanged() { Q_EMIT changed(); }
    void done();

Q_SIGNALS:
    void changed();

private:
    void recordingChanged();
    void transcribingChanged();

    ContentViewModel &m_vm;
    Scheduler &m_scheduler;
    Hooks m_hooks;
    QString m_text;
    std::optional<QString> m_problem;
    bool m_startedByClick = false;
    bool m_isEditingKey = false;
    QStringList m_keysBeforeEdit;
    bool m_wasRecording = false;
    bool m_wasTranscribing = false;
    Scheduler::TimerId m_finish = 0;
    Scheduler::TimerId m_clickStart = 0;
};
