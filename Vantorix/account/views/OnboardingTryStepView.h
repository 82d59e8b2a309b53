#pragma once
// The try step over a TryStepModel: the hidden focused editor the pipeline
// types into, the key picture, the status line and Skip; once done, the
// transcript, "Change key" and Continue.

#include <QWidget>
#include <functional>

class TryStepModel;
class OnboardingStepFrame;
class OnboardingKeyPrompt;
class GlassButton;
class QLabel;
class QPlainTextEdit;
class TakeActivityMark;

class OnboardingTryStepView : public QWidget {
    Q_OBJECT
public:
    // makeShortcutEditor: the dictation shortcut editor, calling onDone when
    // finished; none: changing the key is not available here.
    OnboardingTryStepView(TryStepModel *model, bool reduceMotion,
                          std::function<QWidget *(std::function<void()> onDone)> makeShortcutEditor,
                          QWidget *parent = nullptr);
    TryStepModel &model() { return *m_model; }
    QPlainTextEdit *receiver() const { return m_receiver; }
    OnboardingKeyPrompt *keyPrompt() const { return m_keys; }
    TakeActivityMark *activityMark() const { return m_mark; }
    void focusReceiver();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sync();
    TryStepModel *m_model;
    std::function<QWidget *(std::function<void()>)> m_makeEditor;
    OnboardingStepFrame *m_frame = nullptr;
    QPlainTextEdit *m_receiver = nullptr;
    QWidget *m_waiting = nullptr;
    OnboardingKeyPrompt *m_keys = nullptr;
    TakeActivityMark *m_mark = nullptr;
    QLabel *m_status = nullptr;
    GlassButton *m_skip = nullptr;
    QWidget *m_done = nullptr;
    QLabel *m_transcript = nullptr;
    QWidget *m_editor = nullptr;
};
