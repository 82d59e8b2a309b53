#pragma once
// The written conversation with the selected AI employee, the desktop
// window's AI Employee page: a header with the employee's avatar, name, role
// and live status; the stored thread as bubbles (the assistant's rendered as
// markdown, the user's as plain text) or, while it is empty, the employee's
// avatar, an invitation to start and four suggestions for its role; a typing row while an answer is awaited; the last send's failure in
// red; and a composer that grows from one to six lines. Return sends,
// Shift+Return starts a new line; the send button sends too. Messages go out
// through the typed chat of the employees (EmployeeTextChat) and land in the
// employee store, which the page follows. Its decisions are its model's
// (chatviews/EmployeeChatPageModel.h).

#include "chat/AIEmployee.h"
#include "foundation/ChatMessage.h"
#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/EmployeeSwitcherPopover.h"
#include "chatviews/views/ChatPillButton.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class AvatarImageCache;
class EmployeeAvatarView;
class SuggestionCard;

class EmployeeChatStore;
class EmployeeTextChat;
class MarkdownContentView;
class QComboBox;
class QHBoxLayout;
class QGridLayout;
class QLabel;
class ToolCallCard;
struct AgentToolCall;
class QPlainTextEdit;
class QScrollArea;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class EmployeeChatPage : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        EmployeeChatStore *store = nullptr;
        EmployeeTextChat *chat = nullptr;
        AvatarImageCache *avatars = nullptr;
        // The avatar service's origin.
        QString avatarBase;
        // An http(s) link of a message was clicked.
        std::function<void(const QUrl &url)> openLink;
        // The page's model, kept by the window; none: the page makes its own
        // over store and chat.
        EmployeeChatPageModel *model = nullptr;
        // The header's "Pop out" and "Voice call" actions for the shown
        // employee; unset: the button is not shown (the Chat Hub has neither).
        std::function<void(const QString &employeeId)> onPopOut;
        std::function<void(const QString &employeeId)> onStartVoice;
        // The page lies on the window's own background (the Chat Hub, the floating chat).
        bool transparentBackground = false;
        // The colour that background has where the header lies (the Chat
        // Hub's dark material): the header's texts are drawn readable on it.
        std::optional<QColor> backdrop;
        // The floating chat's narrow form: no model picker, every message an agent run.
        bool floating = false;
    };

    explicit EmployeeChatPage(Deps deps, QWidget *parent = nullptr);

    EmployeeChatStore *store() const { return m_deps.store; }
    AvatarImageCache *avatars() const { return m_deps.avatars; }
    const QString &avatarBase() const { return m_deps.avatarBase; }
    // A control at the header's trailing end (the floating chat's collapse and close).
    void addHeaderWidget(QWidget *widget);
    EmployeeAvatarView *headerAvatar() const { return m_avatar; }

    // The employee shown; none without employees.
    std::optional<QString> employeeId() const { return m_employeeId; }
    QPlainTextEdit *composer() const { return m_composer; }
    QToolButton *sendButton() const { return m_send; }
    QLabel *statusLine() const { return m_status; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *emptyTitle() const { return m_emptyTitle; }
    QLabel *emptyRole() const { return m_emptyRole; }
    EmployeeAvatarView *emptyAvatar() const { return m_emptyAvatar; }
    // The empty state's suggestions for the employee's role (none in the floating chat).
    QList<SuggestionCard *> suggestionCards() const { return m_cards; }
    QLabel *failureLine() const { return m_failure; }
    QComboBox *modelPicker() const { return m_models; }
    QPushButton *popOutButton() const { return m_popOut; }
    // The floating chat's employee chip and the switcher it opened (none while closed).
    QToolButton *switcherChip() const { return m_switch; }
    EmployeeSwitcherPopover *switcher() const { return m_switcher; }
    // The tool cards of the shown thread, oldest first.
    QList<ToolCallCard *> toolCards() const;
    bool showsTypingRow() const;
    bool showsEmptyState() const;
    // The bubbles of the shown thread, oldest first.
    QList<QWidget *> bubbles() const { return m_bubbles; }

    // Sends the composer's text to the shown employee; the composer empties
    // when the message was taken.
    void sendMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void focusComposerLater();
    void scheduleRefresh();
    void refresh();
    // A reply's text grew: only its row takes the new text, once per pass of
    // the event loop however many pieces came meanwhile.
    void replyGrew(const QUuid &messageId);
    void applyGrowth();
    void followBottomLater();
    void refreshThread(const AIEmployee &employee);
    void updateComposer();
    QWidget *messageRow(const QString &role, const QString &content, const QUuid &id = {});
    QWidget *chatMessageRow(const QString &role, const QString &content, const QUuid &id);
    // The floating chat's row: a compact bubble, an agent reply's tool cards above it.
    QWidget *compactRow(const ChatMessage &message);
    void openSwitcher();
    // The empty state's avatar, texts and suggestions for the employee.
    void refreshEmptyState(const AIEmployee &employee);
    // Puts the suggestion's prompt into the composer and sends it.
    void useSuggestion(const QString &prompt);
    void refreshModels();
    // What a message's tool calls show, to notice their changes.
    QString toolSignature(const QUuid &messageId) const;

    Deps m_deps;
    EmployeeChatPageModel *m_model = nullptr;
    std::optional<QString> m_employeeId;
    bool m_refreshQueued = false;
    // The tool calls whose result the user opened: their cards open again when made anew.
    QSet<QString> m_openToolCalls;
    ToolCallCard *toolCard(const AgentToolCall &call, QWidget *parent);
    bool m_growthQueued = false;
    QList<QUuid> m_grown;
    bool m_followBottom = false;
    // The thread as shown: each message's id and text.
    QList<QPair<QUuid, QString>> m_shown;
    QList<QWidget *> m_rows;
    QList<QWidget *> m_bubbles;
    // Per row: its markdown text (none for a plain one) and its tool calls as shown.
    QList<MarkdownContentView *> m_markdownViews;
    QStringList m_toolSignatures;

    EmployeeAvatarView *m_avatar = nullptr;
    QHBoxLayout *m_headerLayout = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_emptyTitle = nullptr;
    QLabel *m_emptyRole = nullptr;
    EmployeeAvatarView *m_emptyAvatar = nullptr;
    QGridLayout *m_cardGrid = nullptr;
    QList<SuggestionCard *> m_cards;
    QString m_cardsFor; // the role and accent the cards were made for
    QWidget *m_typingRow = nullptr;
    QLabel *m_failure = nullptr;
    QPlainTextEdit *m_composer = nullptr;
    QToolButton *m_send = nullptr;
    QComboBox *m_models = nullptr;
    ChatPillButton *m_popOut = nullptr;
    QToolButton *m_voice = nullptr;
    QToolButton *m_switch = nullptr;
    // The header's texts before they are cut to its width.
    QString m_chipName;
    QString m_statusRole;
    QString m_statusTail; // rich text after the role: the status in its colour
    QString m_statusTailText; // the same as plain text
    void fitHeaderTexts();
    QString m_placeholder; // the composer's, before it is cut to the field
    void fitComposerPlaceholder();
    QPointer<EmployeeSwitcherPopover> m_switcher;
};
