#pragma once
// Every decision of the "Ask AI" panel: which of its three middle states it
// shows (the question field, the answer as it streams, the service's refusal
// in red), which buttons work, and what Return, Escape and the buttons do.
// The panel is made anew for every opening, so its own state starts afresh;
// the service's state does not.

#include "clipboard/core/AskAIParts.h"

#include "platform/Clock.h"

#include <QObject>
#include <QString>

class AIChatService;

class AIPanelModel : public QObject {
    Q_OBJECT
public:
    enum class Middle { Input, Streaming, Refused };

    // The field takes the focus this long after the panel is shown, and the
    // panel hides this long after an answer has ended with the field empty.
    static constexpr int kFocusDelayMs = 100;
    static constexpr int kHideAfterAnswerMs = 300;

    AIPanelModel(AIChatService &service, askai::PanelHooks hooks, Scheduler &scheduler, QObject *parent = nullptr);

    // The panel appeared: the field is emptied and asks for the focus soon.
    void appear();

    QString inputText() const { return m_input; }
    void setInputText(const QString &text);

    Middle middle() const;
    // The streaming line: the answer so far, else the question.
    QString streamingText() const;
    // The streaming line shows the question (dimmed) until the answer begins.
    bool showsQuestion() const;
    QString refusalText() const;
    bool showsSpinner() const;
    // The send button: enabled while the field holds anything (spaces too).
    bool sendEnabled() const;
    bool switchEnabled() const;

    // Return or the send button: the trimmed question goes to the
    // coordinator unless it is empty or an answer streams.
    void submit();
    // Escape: a streaming answer is cancelled, then the panel closes.
    void escape();
    void switchToClipboard();

Q_SIGNALS:
    void changed();
    void focusWanted();

private:
    AIChatService &m_service;
    askai::PanelHooks m_hooks;
    Scheduler &m_scheduler;
    QString m_input;
};
