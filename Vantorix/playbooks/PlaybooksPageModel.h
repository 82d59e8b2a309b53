#pragma once
// The playbooks page: the list, the inline row that names a new playbook or
// renames one, deletion after a question, one opened playbook with its
// details editor and its examples. The page's widget paints this state and
// calls these operations; every service call goes through PlaybooksClient.
//
// Answers that arrive late apply only where they still belong: a playbook's
// details only to the latest open of that playbook, a saved playbook and an
// example change only while that playbook is the one opened (the list is
// updated or reloaded either way).

#include "api/PlaybookRecords.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <functional>
#include <optional>

class Clock;
class NotificationCenter;
class PlaybookIconStore;
class PlaybooksClient;

class PlaybooksPageModel : public QObject {
    Q_OBJECT
public:
    // A deletion waiting for the user's answer: a playbook, or an example of one.
    struct PendingDelete {
        enum class Kind { Playbook, Example };
        Kind kind = Kind::Playbook;
        VantorixPlaybook playbook;
        VantorixPlaybookExample example;
        // "Delete “<name>”?" or "Delete this example?".
        QString title() const;
        QString message() const;
    };

    struct Services {
        PlaybooksClient &client;
        PlaybookIconStore &icons;
        Clock &clock;
        NotificationCenter *notifications = nullptr; // the server switch; none: not followed
        // The dictation key's label for the list's subtitle (none: "dictation").
        std::function<QString()> dictationKeyLabel;
        // Kept with the page; none of its controls calls it.
        std::function<void()> backToHome;
    };

    explicit PlaybooksPageModel(Services services, QObject *parent = nullptr);

    // The time zone and locale of the captions (the system's unless set).
    void setTimeZone(const QTimeZone &zone) { m_zone = zone; }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    const QLocale &locale() const { return m_locale; }

    // ---- State -------------------------------------------------------------
    const QList<VantorixPlaybook> &playbooks() const { return m_playbooks; }
    const std::optional<VantorixPlaybook> &selectedPlaybook() const { return m_selected; }
    const QList<VantorixPlaybookExample> &examples() const { return m_examples; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    bool showInlineAdd() const { return m_showInlineAdd; }
    const QString &newPlaybookName() const { return m_newPlaybookName; }
    const QString &newPlaybookIcon() const { return m_newPlaybookIcon; }
    const std::optional<QString> &editingPlaybookId() const { return m_editingPlaybookId; }
    bool showAddExample() const { return m_showAddExample; }
    const QString &newExampleText() const { return m_newExampleText; }
    bool isEditingDetails() const { return m_isEditingDetails; }
    const QString &detailName() const { return m_detailName; }
    const QString &detailDescription() const { return m_detailDescription; }
    const QString &detailSystemPrompt() const { return m_detailSystemPrompt; }
    const QString &detailTriggers() const { return m_detailTriggers; }
    const std::optional<QString> &editingExampleId() const { return m_editingExampleId; }
    const QString &editingExampleText() const { return m_editingExampleText; }
    const std::optional<PendingDelete> &pendingDelete() const { return m_pendingDelete; }
    PlaybookIconStore &icons() const { return m_s.icons; }

    // What the list area shows below the inline row.
    enum class ListArea { Loading, Error, Rows, Nothing, Empty };
    ListArea listArea() const;
    QString listSubtitle() const;
    // The opened playbook's subtitle: its examples' summary and its caption.
    QString openedSubtitle() const;
    std::optional<QString> activityCaption(const VantorixPlaybook &playbook) const;
    QString symbolFor(const VantorixPlaybook &playbook) const;
    // The inline row's icon: the stored one while renaming, else the chosen one.
    QString inlineIcon() const;
    bool canCommitName() const { return !m_newPlaybookName.trimmed().isEmpty(); }
    bool canSaveDetails() const { return !m_detailName.trimmed().isEmpty(); }
    bool canAddExample() const { return !m_newExampleText.trimmed().isEmpty(); }
    bool canSaveEditedExample() const { return !m_editingExampleText.trimmed().isEmpty(); }

    // ---- Texts the user types (no structural change) ------------------------
    void setNewPlaybookName(const QString &text);
    void setNewExampleText(const QString &text);
    void setEditingExampleText(const QString &text);
    void setDetailName(const QString &text);
    void setDetailDescription(const QString &text) { m_detailDescription = text; }
    void setDetailSystemPrompt(const QString &text) { m_detailSystemPrompt = text; }
    void setDetailTriggers(const QString &text) { m_detailTriggers = text; }

    // ---- The list ----------------------------------------------------------
    // The page came on screen, "Retry", the server switch.
    void loadPlaybooks();
    QCoro::Task<void> reloadPlaybooks();
    void selectPlaybook(const VantorixPlaybook &playbook);
    void openPlaybook(const VantorixPlaybook &playbook);
    // A row's click: select and open.
    void openRow(const VantorixPlaybook &playbook);
    // A row's "Edit details": select, open and begin editing.
    void editDetailsOfRow(const VantorixPlaybook &playbook);
    void clearSelection();
    void closePlaybook();
    void resetPage();

    // ---- The inline name row -----------------------------------------------
    void requestNewPlaybook();
    void requestRename(const VantorixPlaybook &playbook);
    void pickInlineIcon(const QString &symbol);
    // The opened playbook's header icon.
    void pickOpenedIcon(const QString &symbol);
    void commitNameField();
    void cancelNameField();

    // ---- Deletion ----------------------------------------------------------
    void requestDeletePlaybook(const VantorixPlaybook &playbook);
    void requestDeleteExample(const VantorixPlaybookExample &example, const VantorixPlaybook &playbook);
    // The dialog closed without "Delete".
    void dismissPendingDelete();
    // "Delete": closes the dialog and runs the deletion.
    void confirmPendingDelete();

    // ---- Details -----------------------------------------------------------
    void beginEditingDetails(const VantorixPlaybook &playbook);
    void cancelEditingDetails();
    void saveDetails();

    // ---- Examples ----------------------------------------------------------
    void toggleAddExample();
    void cancelAddExample();
    void addExample();
    void beginEditingExample(const VantorixPlaybookExample &example);
    void cancelEditingExample();
    void saveEditedExample(const VantorixPlaybookExample &example, const VantorixPlaybook &playbook);

Q_SIGNALS:
    // Anything the page shows changed, other than the typed texts.
    void changed();
    // A typed text changed what its buttons allow.
    void textsChanged();
    // The inline row's field should take the keyboard focus.
    void focusNameFieldRequested();

private:
    QCoro::Task<void> runDetailLoad(VantorixPlaybook playbook, quint64 token);
    QCoro::Task<void> runCreate(QString name, QString icon);
    QCoro::Task<void> runRename(QString id, QString name);
    QCoro::Task<void> runDeletePlaybook(VantorixPlaybook playbook);
    QCoro::Task<void> runSaveDetails(VantorixPlaybook playbook, QString name, std::optional<QString> description,
                                     std::optional<QString> systemPrompt, std::optional<QStringList> triggers);
    QCoro::Task<void> runAddExample(VantorixPlaybook playbook, QString text);
    QCoro::Task<void> runSaveExample(VantorixPlaybookExample example, VantorixPlaybook playbook, QString text);
    QCoro::Task<void> runDeleteExample(VantorixPlaybookExample example, VantorixPlaybook playbook);
    void applySavedPlaybook(const VantorixPlaybook &saved, const QString &savedId);
    bool isOpened(const QString &playbookId) const;
    void startReload();
    void fail(const std::exception_ptr &error);

    Services m_s;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QLocale m_locale;

    QList<VantorixPlaybook> m_playbooks;
    std::optional<VantorixPlaybook> m_selected;
    QList<VantorixPlaybookExample> m_examples;
    bool m_isLoading = true;
    std::optional<QString> m_error;
    bool m_showInlineAdd = false;
    QString m_newPlaybookName;
    QString m_newPlaybookIcon = QStringLiteral("doc.text");
    std::optional<QString> m_editingPlaybookId;
    bool m_showAddExample = false;
    QString m_newExampleText;
    bool m_isEditingDetails = false;
    QString m_detailName, m_detailDescription, m_detailSystemPrompt, m_detailTriggers;
    std::optional<QString> m_editingExampleId;
    QString m_editingExampleText;
    // The latest detail load of the opened playbook (0: none).
    quint64 m_detailRequest = 0;
    quint64 m_lastDetailRequest = 0;
    std::optional<PendingDelete> m_pendingDelete;
};
