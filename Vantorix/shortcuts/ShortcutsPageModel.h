#pragma once
// The voice shortcuts page: the user's shortcuts in the service's order, the
// built-in voice agent's row and options, the editor of a new or changed
// shortcut with its steps, deletion, and the duplicate-phrase warnings with
// the "Show" highlight. The page's widget paints this state and calls these
// operations; every service call goes through ShortcutsClient, and after each
// change the shared shortcut list (what dictation matches) is fetched again
// at once.
//
// Loads may overlap (the page coming on screen, "Try again", the reload after
// a change): only the newest load's answer is applied, so a slow earlier
// answer never hides a shortcut the user just made.

#include "shortcuts/ShortcutDuplicates.h"
#include "shortcuts/ShortcutTitle.h"

#include "foundation/VoiceCommand.h"
#include "voicecommands/core/VoiceCommandInputs.h"

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class Scheduler;
class ShortcutsClient;
class UserDefaults;
class VoiceShortcutList;

class ShortcutsPageModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kFlashMs = 1800;

    struct Services {
        ShortcutsClient &client;
        // The shared list dictation matches, and the actions catalogue.
        VoiceShortcutList &store;
        // The agent's settings.
        UserDefaults &settings;
        Scheduler &scheduler;
        // Agent mode runs now, and ending it (none: never running).
        std::function<bool()> agentModeActive;
        std::function<void()> deactivateAgentMode;
        // Kept with the page; none of its controls calls it.
        std::function<void()> backToHome;
    };

    explicit ShortcutsPageModel(Services services, QObject *parent = nullptr);
    ~ShortcutsPageModel() override;

    void setLocale(const QLocale &locale) { m_locale = locale; }

    // ---- State -------------------------------------------------------------
    const QList<VoiceCommand> &commands() const { return m_commands; }
    const QList<ActionCatalogEntry> &actionsCatalog() const { return m_catalog; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    bool isSaving() const { return m_isSaving; }
    bool showAddForm() const { return m_showAddForm; }
    const std::optional<VoiceCommand> &editingCommand() const { return m_editing; }
    bool isFormOpen() const { return m_showAddForm || m_editing.has_value(); }
    const QSet<QString> &flashedCommandIds() const { return m_flashed; }

    // What the list card shows under the agent's row, and the block below it.
    enum class ListArea { LoadingRow, Rows };
    ListArea listArea() const;
    enum class StateBlock { None, Error, Empty };
    StateBlock stateBlock() const;
    // "Couldn’t refresh your shortcuts. " and the error, while rows are listed.
    std::optional<QString> refreshNotice() const;
    // A failed change, shown as a notice while no form is open.
    std::optional<QString> actionErrorNotice() const;
    ShortcutDuplicates duplicates() const { return ShortcutDuplicates(m_commands); }
    std::optional<QString> duplicatesNotice() const;

    // A row of the list.
    struct Row {
        QString id;
        QString symbol;
        ShortcutTitle title;
        std::optional<QString> note;
        bool noteIsWarning = false;
        bool isFlashed = false;
    };
    Row row(const VoiceCommand &command) const;

    // ---- The voice agent ------------------------------------------------------
    bool agentEnabled() const;
    void setAgentEnabled(bool on);
    QString agentPhrase() const;
    void setAgentPhrase(const QString &text);
    // The phrase trimmed, "agent" when that leaves nothing.
    QString effectiveAgentPhrase() const;
    bool agentSpeaksResponses() const;
    void setAgentSpeaksResponses(bool on);
    bool agentHandsFree() const;
    void setAgentHandsFree(bool on);
    ShortcutTitle agentTitle() const;
    QString agentPhraseCaption() const;
    bool agentOptionsOpen() const { return m_agentOptionsOpen; }
    // The options panel shows: open, and the agent on.
    bool agentOptionsShown() const { return m_agentOptionsOpen && agentEnabled(); }
    void toggleAgentOptions();

    // ---- The editor ----------------------------------------------------------
    const QString &formTrigger() const { return m_formTrigger; }
    void setFormTrigger(const QString &text);
    const QString &formMatchMode() const { return m_formMatchMode; }
    void setFormMatchMode(const QString &mode);
    QString matchModeCaption() const;
    bool formEnabled() const { return m_formEnabled; }
    void setFormEnabled(bool on) { m_formEnabled = on; }
    const QString &formIconName() const { return m_formIconName; }
    const QString &formIconColor() const { return m_formIconColor; }
    const QList<VoiceCommandAction> &formActions() const { return m_formActions; }
    bool canSave() const;
    QString formTitle() const;
    // The page header's words.
    static QString headerTitle() { return QStringLiteral("Shortcuts"); }
    static QString headerSubtitle()
    {
        return QStringLiteral("Say a phrase at the start of a dictation to run an action");
    }
    QString saveTitle() const;

    void startNewShortcut();
    void startEditing(const VoiceCommand &command);
    void cancelEditing();
    // Return in the phrase field.
    void submitPhrase();
    void save();

    // ---- Steps ---------------------------------------------------------------
    void addStep();
    void removeStep(int index);
    QString stepAction(int index) const;
    void setStepAction(const QString &actionType, int index);
    QString stepConfigValue(const QString &key, int index) const;
    void setStepConfigValue(const QString &key, const QString &value, int index);
    // "2 steps, run in order" with several steps, else empty.
    QString stepsCountText() const;

    // ---- The list --------------------------------------------------------------
    // The page came on screen: the list and the catalogue.
    void pageShown();
    void loadCommands();
    void loadActionsCatalog();
    // A row's delete (no question asked).
    void deleteCommand(const VoiceCommand &command);
    void dismissActionError();
    // "Show": highlights every shortcut with a duplicate note for 1.8 s; the
    // first of them in list order, none when there is none.
    std::optional<QString> revealDuplicates();

Q_SIGNALS:
    // Anything the page shows changed, other than the typed texts.
    void changed();
    // A typed text changed what the save button allows.
    void textsChanged();
    // The editor's phrase field should take the keyboard focus.
    void focusPhraseRequested();
    // The agent's phrase changed (typed here or elsewhere): its title and caption.
    void agentPhraseChanged();

private:
    QCoro::Task<void> runLoad(quint64 generation);
    QCoro::Task<void> runCatalog();
    QCoro::Task<void> runCreate(VoiceCommandCreateInput input);
    QCoro::Task<void> runUpdate(QString id, VoiceCommandUpdateInput input);
    QCoro::Task<void> runDelete(QString id);
    QCoro::Task<void> refreshStore();
    void resetForm();
    void agentSettingChanged(const QString &key);

    Services m_s;
    QLocale m_locale;
    int m_settingsObserver = -1;
    bool m_lastAgentEnabled = true;

    QList<VoiceCommand> m_commands;
    QList<ActionCatalogEntry> m_catalog;
    bool m_isLoading = false;
    quint64 m_loadGeneration = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_actionError;
    bool m_isSaving = false;
    bool m_showAddForm = false;
    std::optional<VoiceCommand> m_editing;
    QSet<QString> m_flashed;
    bool m_agentOptionsOpen = false;

    QString m_formTrigger;
    QString m_formMatchMode;
    QString m_formIconName;
    QString m_formIconColor;
    bool m_formEnabled = true;
    QList<VoiceCommandAction> m_formActions;
};
