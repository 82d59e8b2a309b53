#include "shortcuts/ShortcutsPageModel.h"

#include "shortcuts/ShortcutTitles.h"
#include "shortcuts/ShortcutsClient.h"

#include "agent/core/AgentSettings.h"
#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QPointer>

namespace {

const QString kDefaultShortcutIcon = QStringLiteral("bolt.fill");
const QString kDefaultShortcutColor = QStringLiteral("#007AFF");

} // namespace

ShortcutsPageModel::ShortcutsPageModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    m_isLoading = true;
    resetForm();
    m_catalog = m_s.store.actionsCatalog();
    m_lastAgentEnabled = agentEnabled();
    QPointer<ShortcutsPageModel> self(this);
    m_settingsObserver = m_s.settings.addObserver([self](const QString &key) {
        if (!self)
            return;
        if (key == agentsettings::kCommandEnabled.name || key == agentsettings::kTriggerPhrase.name
            || key == agentsettings::kSpeakResponses.name || key == agentsettings::kHandsFree.name)
            QMetaObject::invokeMethod(self.data(), [self, key] {
                if (self)
                    self->agentSettingChanged(key);
            });
    });
}

ShortcutsPageModel::~ShortcutsPageModel()
{
    m_s.settings.removeObserver(m_settingsObserver);
}

// ---- State ---------------------------------------------------------------------------------

ShortcutsPageModel::ListArea ShortcutsPageModel::listArea() const
{
    return m_isLoading && m_commands.isEmpty() ? ListArea::LoadingRow : ListArea::Rows;
}

ShortcutsPageModel::StateBlock ShortcutsPageModel::stateBlock() const
{
    if (m_isLoading || !m_commands.isEmpty())
        return StateBlock::None;
    if (m_error)
        return StateBlock::Error;
    return m_showAddForm ? StateBlock::None : StateBlock::Empty;
}

std::optional<QString> ShortcutsPageModel::refreshNotice() const
{
    if (!m_error || m_commands.isEmpty())
        return std::nullopt;
    return QStringLiteral("Couldn\u2019t refresh your shortcuts. ") + *m_error;
}

std::optional<QString> ShortcutsPageModel::actionErrorNotice() const
{
    return isFormOpen() ? std::nullopt : m_actionError;
}

std::optional<QString> ShortcutsPageModel::duplicatesNotice() const
{
    return duplicates().summary(m_locale);
}

ShortcutsPageModel::Row ShortcutsPageModel::row(const VoiceCommand &command) const
{
    Row row;
    row.id = command.id;
    row.symbol = command.iconName;
    row.title = shortcuttitles::commandTitle(command, m_catalog);
    const ShortcutDuplicates found = duplicates();
    if (const auto duplicate = found.byCommand().constFind(command.id); duplicate != found.byCommand().cend()) {
        row.note = duplicate->note();
        row.noteIsWarning = true;
    } else if (!command.isEnabled) {
        row.note = QStringLiteral("Turned off");
    }
    row.isFlashed = m_flashed.contains(command.id);
    return row;
}

// ---- The voice agent -----------------------------------------------------------------------

bool ShortcutsPageModel::agentEnabled() const
{
    return settings::read(m_s.settings, agentsettings::kCommandEnabled);
}

void ShortcutsPageModel::setAgentEnabled(bool on)
{
    settings::write(m_s.settings, agentsettings::kCommandEnabled, on);
}

QString ShortcutsPageModel::agentPhrase() const
{
    return settings::read(m_s.settings, agentsettings::kTriggerPhrase);
}

void ShortcutsPageModel::setAgentPhrase(const QString &text)
{
    settings::write(m_s.settings, agentsettings::kTriggerPhrase, text);
}

QString ShortcutsPageModel::effectiveAgentPhrase() const
{
    const QString phrase = agentPhrase().trimmed();
    return phrase.isEmpty() ? agentsettings::kTriggerPhrase.fallback : phrase;
}

bool ShortcutsPageModel::agentSpeaksResponses() const
{
    return settings::read(m_s.settings, agentsettings::kSpeakResponses);
}

void ShortcutsPageModel::setAgentSpeaksResponses(bool on)
{
    settings::write(m_s.settings, agentsettings::kSpeakResponses, on);
}

bool ShortcutsPageModel::agentHandsFree() const
{
    return settings::read(m_s.settings, agentsettings::kHandsFree);
}

void ShortcutsPageModel::setAgentHandsFree(bool on)
{
    settings::write(m_s.settings, agentsettings::kHandsFree, on);
}

ShortcutTitle ShortcutsPageModel::agentTitle() const
{
    return shortcuttitles::agentTitle(effectiveAgentPhrase(), agentSpeaksResponses());
}

QString ShortcutsPageModel::agentPhraseCaption() const
{
    return QStringLiteral("For example: \u201C") + effectiveAgentPhrase()
        + QStringLiteral(", what is the tallest mountain on Earth?\u201D");
}

void ShortcutsPageModel::toggleAgentOptions()
{
    m_agentOptionsOpen = !m_agentOptionsOpen;
    Q_EMIT changed();
}

void ShortcutsPageModel::agentSettingChanged(const QString &key)
{
    // The phrase field stays as it is while the user types in it.
    if (key == agentsettings::kTriggerPhrase.name) {
        Q_EMIT agentPhraseChanged();
        return;
    }
    const bool enabled = agentEnabled();
    if (enabled != m_lastAgentEnabled) {
        m_lastAgentEnabled = enabled;
        if (!enabled) {
            m_agentOptionsOpen = false;
            // Turning the agent off ends a running agent mode.
            if (m_s.agentModeActive && m_s.agentModeActive() && m_s.deactivateAgentMode)
                m_s.deactivateAgentMode();
        }
    }
    Q_EMIT changed();
}

// ---- The editor ----------------------------------------------------------------------------

void ShortcutsPageModel::setFormTrigger(const QString &text)
{
    m_formTrigger = text;
    Q_EMIT textsChanged();
}

void ShortcutsPageModel::setFormMatchMode(const QString &mode)
{
    m_formMatchMode = mode;
    Q_EMIT changed();
}

QString ShortcutsPageModel::matchModeCaption() const
{
    if (m_formMatchMode == QLatin1String("starts_with"))
        return QStringLiteral("Runs when it is the first thing you say.");
    if (m_formMatchMode == QLatin1String("contains"))
        return QStringLiteral("Runs when you say it at any point.");
    if (m_formMatchMode == QLatin1String("exact"))
        return QStringLiteral("Runs when it is the only thing you say.");
    return {};
}

bool ShortcutsPageModel::canSave() const
{
    if (m_formTrigger.trimmed().isEmpty() || m_formActions.isEmpty())
        return false;
    for (const VoiceCommandAction &step : m_formActions)
        if (step.actionType.isEmpty())
            return false;
    return true;
}

QString ShortcutsPageModel::formTitle() const
{
    return m_editing ? QStringLiteral("Edit shortcut") : QStringLiteral("New shortcut");
}

QString ShortcutsPageModel::saveTitle() const
{
    return m_editing ? QStringLiteral("Save changes") : QStringLiteral("Add shortcut");
}

void ShortcutsPageModel::resetForm()
{
    m_formTrigger.clear();
    m_formMatchMode = QStringLiteral("starts_with");
    m_formIconName = kDefaultShortcutIcon;
    m_formIconColor = kDefaultShortcutColor;
    m_formEnabled = true;
    m_formActions = {VoiceCommandAction(QString(), StringMap())};
}

void ShortcutsPageModel::startNewShortcut()
{
    if (!m_showAddForm)
        resetForm();
    m_editing.reset();
    m_showAddForm = true;
    m_actionError.reset();
    Q_EMIT changed();
    Q_EMIT focusPhraseRequested();
}

void ShortcutsPageModel::startEditing(const VoiceCommand &command)
{
    m_editing = command;
    m_showAddForm = false;
    m_actionError.reset();
    m_formTrigger = command.triggerPhrase;
    m_formMatchMode = command.matchMode;
    m_formActions = command.actions();
    m_formIconName = command.iconName;
    m_formIconColor = command.iconColor;
    m_formEnabled = command.isEnabled;
    Q_EMIT changed();
    Q_EMIT focusPhraseRequested();
}

void ShortcutsPageModel::cancelEditing()
{
    m_showAddForm = false;
    m_editing.reset();
    m_actionError.reset();
    resetForm();
    Q_EMIT changed();
}

void ShortcutsPageModel::submitPhrase()
{
    if (canSave() && !m_isSaving)
        save();
}

void ShortcutsPageModel::save()
{
    const QString phrase = m_formTrigger.trimmed();
    if (m_isSaving || !canSave())
        return;
    const auto [type, config] = VoiceCommand::encodeActions(m_formActions);
    m_isSaving = true;
    m_actionError.reset();
    if (m_editing) {
        VoiceCommandUpdateInput input;
        input.triggerPhrase = phrase;
        input.matchMode = m_formMatchMode;
        input.actionType = type;
        input.actionConfig = config;
        input.iconName = m_formIconName;
        input.iconColor = m_formIconColor;
        input.isEnabled = m_formEnabled;
        startDetached(runUpdate(m_editing->id, std::move(input)), QStringLiteral("[ShortcutsPageModel] update"));
    } else {
        VoiceCommandCreateInput input{phrase,         m_formMatchMode, type,          config,
                                      m_formIconName, m_formIconColor, m_formEnabled, 0};
        startDetached(runCreate(std::move(input)), QStringLiteral("[ShortcutsPageModel] create"));
    }
    Q_EMIT changed();
}

QCoro::Task<void> ShortcutsPageModel::refreshStore()
{
    m_s.store.invalidate();
    co_await m_s.store.fetchCommands();
}

QCoro::Task<void> ShortcutsPageModel::runCreate(VoiceCommandCreateInput input)
{
    QPointer<ShortcutsPageModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_s.client.createCommand(std::move(input));
    } catch (...) {
        failure = describeErrorForUser(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_isSaving = false;
        m_actionError = failure;
        Q_EMIT changed();
        co_return;
    }
    co_await refreshStore();
    if (!self)
        co_return;
    m_isSaving = false;
    m_showAddForm = false;
    resetForm();
    loadCommands();
}

QCoro::Task<void> ShortcutsPageModel::runUpdate(QString id, VoiceCommandUpdateInput input)
{
    QPointer<ShortcutsPageModel> self(this);
    std::optional<VoiceCommand> changedCommand;
    std::optional<QString> failure;
    try {
        changedCommand = co_await m_s.client.updateCommand(id, std::move(input));
    } catch (...) {
        failure = describeErrorForUser(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_isSaving = false;
        m_actionError = failure;
        Q_EMIT changed();
        co_return;
    }
    co_await refreshStore();
    if (!self)
        co_return;
    m_isSaving = false;
    for (VoiceCommand &command : m_commands)
        if (command.id == changedCommand->id) {
            command = *changedCommand;
            break;
        }
    m_editing.reset();
    resetForm();
    loadCommands();
}

// ---- Steps ---------------------------------------------------------------------------------

void ShortcutsPageModel::addStep()
{
    m_formActions.append(VoiceCommandAction(QString(), StringMap()));
    Q_EMIT changed();
}

void ShortcutsPageModel::removeStep(int index)
{
    if (m_formActions.size() < 2 || index < 0 || index >= m_formActions.size())
        return;
    m_formActions.removeAt(index);
    Q_EMIT changed();
}

QString ShortcutsPageModel::stepAction(int index) const
{
    return index >= 0 && index < m_formActions.size() ? m_formActions.at(index).actionType : QString();
}

void ShortcutsPageModel::setStepAction(const QString &actionType, int index)
{
    if (index < 0 || index >= m_formActions.size())
        return;
    m_formActions[index].actionType = actionType;
    if (index == 0)
        for (const ActionCatalogEntry &entry : std::as_const(m_catalog))
            if (entry.id == actionType) {
                m_formIconName = entry.iconName;
                m_formIconColor = entry.iconColor;
                break;
            }
    Q_EMIT changed();
}

QString ShortcutsPageModel::stepConfigValue(const QString &key, int index) const
{
    return index >= 0 && index < m_formActions.size() ? m_formActions.at(index).actionConfig.value(key) : QString();
}

void ShortcutsPageModel::setStepConfigValue(const QString &key, const QString &value, int index)
{
    if (index < 0 || index >= m_formActions.size())
        return;
    m_formActions[index].actionConfig.insert(key, value);
    Q_EMIT textsChanged();
}

QString ShortcutsPageModel::stepsCountText() const
{
    if (m_formActions.size() < 2)
        return {};
    return m_locale.toString(int(m_formActions.size())) + QStringLiteral(" steps, run in order");
}

// ---- The list ------------------------------------------------------------------------------

void ShortcutsPageModel::pageShown()
{
    loadCommands();
    loadActionsCatalog();
}

void ShortcutsPageModel::loadCommands()
{
    m_isLoading = true;
    m_error.reset();
    const quint64 generation = ++m_loadGeneration;
    Q_EMIT changed();
    startDetached(runLoad(generation), QStringLiteral("[ShortcutsPageModel] load"));
}

QCoro::Task<void> ShortcutsPageModel::runLoad(quint64 generation)
{
    QPointer<ShortcutsPageModel> self(this);
    std::optional<QList<VoiceCommand>> fetched;
    std::optional<QString> failure;
    try {
        fetched = co_await m_s.client.fetchCommands();
    } catch (...) {
        failure = describeErrorForUser(std::current_exception());
    }
    // A later load is running: its answer decides the list.
    if (!self || generation != m_loadGeneration)
        co_return;
    if (fetched)
        m_commands = *fetched;
    else
        m_error = failure;
    m_isLoading = false;
    Q_EMIT changed();
}

void ShortcutsPageModel::loadActionsCatalog()
{
    startDetached(runCatalog(), QStringLiteral("[ShortcutsPageModel] catalogue"));
}

QCoro::Task<void> ShortcutsPageModel::runCatalog()
{
    QPointer<ShortcutsPageModel> self(this);
    QPointer<VoiceShortcutList> store(&m_s.store);
    co_await m_s.store.fetchActionsCatalog();
    if (!self || !store)
        co_return;
    m_catalog = m_s.store.actionsCatalog();
    Q_EMIT changed();
}

void ShortcutsPageModel::deleteCommand(const VoiceCommand &command)
{
    m_actionError.reset();
    Q_EMIT changed();
    startDetached(runDelete(command.id), QStringLiteral("[ShortcutsPageModel] delete"));
}

QCoro::Task<void> ShortcutsPageModel::runDelete(QString id)
{
    QPointer<ShortcutsPageModel> self(this);
    std::optional<QString> failure;
    try {
        co_await m_s.client.deleteCommand(id);
    } catch (...) {
        failure = describeErrorForUser(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_actionError = failure;
        Q_EMIT changed();
        co_return;
    }
    co_await refreshStore();
    if (!self)
        co_return;
    m_commands.removeIf([&id](const VoiceCommand &command) { return command.id == id; });
    loadCommands();
}

void ShortcutsPageModel::dismissActionError()
{
    m_actionError.reset();
    Q_EMIT changed();
}

std::optional<QString> ShortcutsPageModel::revealDuplicates()
{
    const ShortcutDuplicates found = duplicates();
    QSet<QString> ids;
    std::optional<QString> first;
    for (const VoiceCommand &command : std::as_const(m_commands))
        if (found.byCommand().contains(command.id)) {
            ids.insert(command.id);
            if (!first)
                first = command.id;
        }
    if (ids.isEmpty())
        return std::nullopt;
    m_flashed = ids;
    Q_EMIT changed();
    // Never cancelled: a second "Show" within the time is cleared by the first one's timer.
    m_s.scheduler.schedule(kFlashMs, this, [this] {
        m_flashed.clear();
        Q_EMIT changed();
    });
    return first;
}

#include "moc_ShortcutsPageModel.cpp"
