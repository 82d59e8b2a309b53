#pragma once
// The desktop window's chat page: "Chat" with the model picker, the agent
// switch and a new conversation; four suggestion chips while the thread is
// empty, else its messages with each agent reply's sub-agent tree and tool
// cards; and a composer of one to six lines. Return sends (also while a
// reply is awaited); the send button waits for text and for the reply to
// begin. Its decisions are ChatPageModel's, its motion ChatPageMotion's: the
// list eases to its bottom when a message comes, the typing row shows or the
// last message grows, and the field box's outline eases to the focus.

#include "chat/AIEmployee.h"
#include "chatviews/ChatPageMotion.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class AvatarImageCache;
class ChatMessageRow;
class ChatPillButton;
class ChatPageModel;
class ChatSendButton;
class ToolCallCard;
struct AgentToolCall;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

class ChatPage : public QWidget {
    Q_OBJECT
public:
    // Who answers: the employee store's selected employee wears the replies
    // (unset: the assistant's mark, without a header).
    struct Speaker {
        std::function<std::optional<AIEmployee>()> selected;
        AvatarImageCache *avatars = nullptr;
        QString avatarBase;
    };
    explicit ChatPage(ChatPageModel &model, QWidget *parent = nullptr);
    ChatPage(ChatPageModel &model, QWidget *parent, Speaker speaker);
    QList<ChatMessageRow *> rows() const;

    QPlainTextEdit *composer() const { return m_composer; }
    ChatSendButton *sendButton() const { return m_send; }
    // The rounded box around the composer, its outline drawn by the page.
    QWidget *fieldBox() const { return m_fieldBox; }
    // How far the field box's outline has gone from its rest look (0) to its focused one (1).
    double fieldFocus() const;
    // The model picker's pull-down: one checkable entry per model (the data is its code).
    ChatPillButton *modelPicker() const { return m_models; }
    QMenu *modelMenu() const { return m_modelMenu; }
    ChatPillButton *agentSwitch() const { return m_agent; }
    QToolButton *newConversationButton() const { return m_new; }
    QList<ChatPillButton *> chips() const { return m_chips; }
    QWidget *emblem() const { return m_emblem; }
    bool showsEmptyState() const;
    QWidget *messageList() const { return m_list; }
    void sendMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRefresh();
    void refresh();
    void updateComposer();
    void followFocus();
    void scrollToBottom();

    ChatPageModel &m_model;
    Speaker m_speaker;
    bool m_refreshQueued = false;
    // The tool calls whose result the user opened: their cards open again when made anew.
    QSet<QString> m_openToolCalls;
    ToolCallCard *toolCard(const AgentToolCall &call, QWidget *parent);
    void updateHeader();
    ChatPillButton *m_models = nullptr;
    QMenu *m_modelMenu = nullptr;
    ChatPillButton *m_agent = nullptr;
    QToolButton *m_new = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_emblem = nullptr;
    QList<ChatPillButton *> m_chips;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QPlainTextEdit *m_composer = nullptr;
    QWidget *m_fieldBox = nullptr;
    QVariantAnimation *m_focusMotion = nullptr;
    ChatSendButton *m_send = nullptr;
    // The list's watched values since it appeared (none while the empty page shows).
    std::optional<chatpagemotion::ScrollWatch> m_scrollWatch;
    QPropertyAnimation *m_scrollMotion = nullptr;
    // The row the list follows to its bottom: the typing row, else the last message's.
    QPointer<QWidget> m_scrollRow;
};
