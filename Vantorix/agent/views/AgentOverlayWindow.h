#pragma once
// The agent overlay: a small card 20 px inside the top right of the screen,
// on every desktop, above other windows and never focused, that shows what
// the voice agent is doing: its phase and status (the badge's glyph pulses
// while the agent listens, thinks or speaks), the question, the tool calls
// (each expandable to its result, its label shimmering while it works), the
// answer or a shimmering "Thinking…" line, the latest tool activity and
// whether answers are spoken. The animations run only while it is shown. Escape, while it
// shows, and its close button leave agent mode.

#include "agent/core/AgentModeRoles.h"

#include <QHash>
#include <QWidget>

class AgentModeController;
class QLabel;
class QPlainTextEdit;
class QTextDocument;
class QTimer;
class QToolButton;
class QVBoxLayout;
class ShimmerEffect;
class WindowSurfaces;

class AgentOverlayWindow : public QWidget, public AgentPanel {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;
    static constexpr int kMinHeight = 160;
    static constexpr int kAnswerMaxHeight = 180;
    static constexpr int kResultMaxHeight = 140;
    // A streamed answer reaches its view at most once a frame.
    static constexpr int kAnswerFrameMs = 16;

    // surfaces: none for an offscreen render.
    AgentOverlayWindow(AgentModeController &controller, WindowSurfaces *surfaces, QWidget *parent = nullptr);
    ~AgentOverlayWindow() override;

    void show() override;
    void close() override;

    // What the card shows now, for tests.
    bool showsQuestion() const;
    bool showsThinkingLine() const;
    bool showsAnswer() const;
    bool showsSpeaker() const;
    int toolRows() const;
    // The answer's text as its view shows it now.
    QString shownAnswer() const;
    // The answer view's text: a streamed answer's new pieces are appended to it.
    const QTextDocument *answerDocument() const;
    // The badge's glyph pulses (listening, thinking, speaking, while shown).
    bool isPulsing() const;
    // How many shimmers sweep now ("Thinking…", working tool rows; only while shown).
    int runningShimmers() const;
    // Flips a tool row's result open or closed; false when it has none.
    bool toggleToolRow(const QString &id);
    bool isToolRowExpanded(const QString &id) const { return m_expanded.value(id); }

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStatusInk();
    void refresh();
    void applyAnswer();
    void fitAnswerHeight();
    // Its size for what it shows, kept in its corner while shown.
    void fitToContent();
    void rebuildTools();

    AgentModeController &m_controller;
    WindowSurfaces *m_surfaces;
    QWidget *m_badge = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_close = nullptr;
    QLabel *m_question = nullptr;
    QWidget *m_tools = nullptr;
    QVBoxLayout *m_toolsLayout = nullptr;
    QPlainTextEdit *m_answer = nullptr;
    QString m_shownAnswer; // what the view holds
    int m_answerHeight = 0;
    int m_answerWidth = -1; // the view's wrapping width when last measured
    QTimer *m_answerFrame = nullptr;
    QLabel *m_thinking = nullptr;
    ShimmerEffect *m_thinkingShimmer = nullptr;
    QLabel *m_activity = nullptr;
    QLabel *m_speaker = nullptr;
    QHash<QString, bool> m_expanded;
    bool m_filtering = false;
};
