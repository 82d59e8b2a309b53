#pragma once
// One tool call of an agent reply: its status mark, the action's label and
// its main argument; a click on its header opens its result (at most 180
// tall, scrolling). The caller updates the card as the call's status and
// result change; the card keeps whether it is open, and tells its caller
// (toggled) so that a card made again for the same call opens as it was.

#include "agent/core/AgentToolCall.h"

#include <QFrame>
#include <QSet>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class ToolCallCard : public QFrame {
    Q_OBJECT
public:
    explicit ToolCallCard(const AgentToolCall &call, QWidget *parent = nullptr);
    // A card that opens as `open` says and keeps it there as the user opens
    // and closes it (the set outlives the card); `view` names the chat view
    // in the log line.
    static ToolCallCard *remembering(const AgentToolCall &call, QSet<QString> &open, const QString &view,
                                     QWidget *parent);

    void setToolCall(const AgentToolCall &call);
    const AgentToolCall &toolCall() const { return m_call; }
    bool isExpanded() const { return m_expanded; }
    void toggle();
    void setExpanded(bool expanded);
    QPushButton *header() const { return m_header; }

    QLabel *title() const { return m_title; }
    QLabel *detail() const { return m_detail; }
    QLabel *chevron() const { return m_chevron; }
    QPlainTextEdit *resultView() const { return m_result; }

Q_SIGNALS:
    void toggled(const QString &callId, bool expanded);

private:
    void refresh();

    AgentToolCall m_call;
    bool m_expanded = false;
    QPushButton *m_header = nullptr;
    QLabel *m_mark = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_chevron = nullptr;
    QPlainTextEdit *m_result = nullptr;
};
