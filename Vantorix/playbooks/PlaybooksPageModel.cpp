#include "playbooks/PlaybooksPageModel.h"

#include "playbooks/PlaybookCaptions.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybookTriggers.h"
#include "playbooks/PlaybooksClient.h"

#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace {

const QString kDefaultPlaybookIcon = QStringLiteral("doc.text");

std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

QString PlaybooksPageModel::PendingDelete::title() const
{
    if (kind == Kind::Example)
        return QStringLiteral("Delete this example?");
    return QStringLiteral("Delete \u201C") + playbook.name + QStringLiteral("\u201D?");
}

QString PlaybooksPageModel::PendingDelete::message() const
{
    if (kind == Kind::Example)
        return QStringLiteral("It can't be undone.");
    return QStringLiteral("This deletes the playbook and its examples. It can't be undone.");
}

PlaybooksPageModel::PlaybooksPageModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    connect(&m_s.icons, &PlaybookIconStore::symbolsChanged, this, &PlaybooksPageModel::changed);
    // The developer pane's switch of server: what was opened belongs to the other server.
    if (m_s.notifications)
        m_s.notifications->observe(foundationsettings::kLocalServerModeChanged, this, [this] {
            resetPage();
            loadPlaybooks();
        });
}

// ---- State ---------------------------------------------------------------------------------

PlaybooksPageModel::ListArea PlaybooksPageModel::listArea() const
{
    if (m_isLoading)
        return ListArea::Loading;
    if (m_error && m_playbooks.isEmpty())
        return ListArea::Error;
    if (!m_playbooks.isEmpty())
        return ListArea::Rows;
    if (m_showInlineAdd && !m_editingPlaybookId)
        return ListArea::Nothing;
    return ListArea::Empty;
}

QString PlaybooksPageModel::listSubtitle() const
{
    QString key = m_s.dictationKeyLabel ? m_s.dictationKeyLabel() : QString();
    if (key.isEmpty())
        key = QStringLiteral("dictation");
    return QStringLiteral("Prompts with examples that the chat and the ") + key + QStringLiteral(" key follow");
}

QString PlaybooksPageModel::openedSubtitle() const
{
    const std::optional<QString> caption = m_selected ? activityCaption(*m_selected) : std::nullopt;
    return playbookcaptions::openedSubtitle(m_examples.size(), caption, m_locale);
}

std::optional<QString> PlaybooksPageModel::activityCaption(const VantorixPlaybook &playbook) const
{
    return playbookcaptions::activityCaption(playbook, m_s.clock.now(), m_zone, m_locale);
}

QString PlaybooksPageModel::symbolFor(const VantorixPlaybook &playbook) const
{
    return m_s.icons.symbol(playbook.id);
}

QString PlaybooksPageModel::inlineIcon() const
{
    return m_editingPlaybookId ? m_s.icons.symbol(*m_editingPlaybookId) : m_newPlaybookIcon;
}

void PlaybooksPageModel::setNewPlaybookName(const QString &text)
{
    m_newPlaybookName = text;
    Q_EMIT textsChanged();
}

void PlaybooksPageModel::setNewExampleText(const QString &text)
{
    m_newExampleText = text;
    Q_EMIT textsChanged();
}

void PlaybooksPageModel::setEditingExampleText(const QString &text)
{
    m_editingExampleText = text;
    Q_EMIT textsChanged();
}

void PlaybooksPageModel::setDetailName(const QString &text)
{
    m_detailName = text;
    Q_EMIT textsChanged();
}

void PlaybooksPageModel::fail(const std::exception_ptr &error)
{
    m_error = describeErrorForUser(error);
}

bool PlaybooksPageModel::isOpened(const QString &playbookId) const
{
    return m_selected && m_selected->id == playbookId;
}

void PlaybooksPageModel::startReload()
{
    startDetached(reloadPlaybooks(), QStringLiteral("[PlaybooksPageModel] reload"));
}

// ---- The list ------------------------------------------------------------------------------

void PlaybooksPageModel::loadPlaybooks()
{
    m_isLoading = true;
    m_error.reset();
    Q_EMIT changed();
    startReload();
}

QCoro::Task<void> PlaybooksPageModel::reloadPlaybooks()
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        QList<VantorixPlaybook> list = co_await m_s.client.fetchPlaybooks();
        if (!self)
            co_return;
        m_playbooks = list;
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
    }
    m_isLoading = false;
    Q_EMIT changed();
}

void PlaybooksPageModel::selectPlaybook(const VantorixPlaybook &playbook)
{
    m_selected = playbook;
    m_examples = playbook.examples.value_or(QList<VantorixPlaybookExample>());
    m_showInlineAdd = false;
    m_editingPlaybookId.reset();
    m_showAddExample = false;
    m_editingExampleId.reset();
    Q_EMIT changed();
}

void PlaybooksPageModel::openPlaybook(const VantorixPlaybook &playbook)
{
    m_detailRequest = ++m_lastDetailRequest;
    startDetached(runDetailLoad(playbook, m_detailRequest), QStringLiteral("[PlaybooksPageModel] open"));
}

QCoro::Task<void> PlaybooksPageModel::runDetailLoad(VantorixPlaybook playbook, quint64 token)
{
    QPointer<PlaybooksPageModel> self(this);
    auto stillWanted = [&] { return self && m_detailRequest == token && isOpened(playbook.id); };
    try {
        VantorixPlaybook answer = co_await m_s.client.fetchPlaybook(playbook.id);
        if (!stillWanted())
            co_return;
        m_examples = answer.examples.value_or(QList<VantorixPlaybookExample>());
        m_selected = std::move(answer);
        m_error.reset();
    } catch (...) {
        if (!stillWanted())
            co_return;
        fail(std::current_exception());
    }
    Q_EMIT changed();
}

void PlaybooksPageModel::openRow(const VantorixPlaybook &playbook)
{
    selectPlaybook(playbook);
    openPlaybook(playbook);
}

void PlaybooksPageModel::editDetailsOfRow(const VantorixPlaybook &playbook)
{
    openRow(playbook);
    beginEditingDetails(playbook);
}

void PlaybooksPageModel::clearSelection()
{
    m_selected.reset();
    m_examples.clear();
    m_showAddExample = false;
    m_editingExampleId.reset();
    m_detailRequest = 0;
    Q_EMIT changed();
}

void PlaybooksPageModel::closePlaybook()
{
    clearSelection();
    cancelEditingDetails();
    m_error.reset();
    Q_EMIT changed();
    startReload();
}

void PlaybooksPageModel::resetPage()
{
    m_selected.reset();
    m_examples.clear();
    m_showInlineAdd = false;
    m_editingPlaybookId.reset();
    m_showAddExample = false;
    m_editingExampleId.reset();
    m_isEditingDetails = false;
    m_detailRequest = 0;
    Q_EMIT changed();
}

// ---- The inline name row -------------------------------------------------------------------

void PlaybooksPageModel::requestNewPlaybook()
{
    if (!(m_showInlineAdd && !m_editingPlaybookId)) {
        m_showInlineAdd = true;
        m_newPlaybookName.clear();
        m_newPlaybookIcon = kDefaultPlaybookIcon;
        m_editingPlaybookId.reset();
        Q_EMIT changed();
    }
    Q_EMIT focusNameFieldRequested();
}

void PlaybooksPageModel::requestRename(const VantorixPlaybook &playbook)
{
    m_showInlineAdd = true;
    m_newPlaybookName = playbook.name;
    m_editingPlaybookId = playbook.id;
    Q_EMIT changed();
    Q_EMIT focusNameFieldRequested();
}

void PlaybooksPageModel::pickInlineIcon(const QString &symbol)
{
    if (m_editingPlaybookId) {
        m_s.icons.setSymbol(symbol, *m_editingPlaybookId);
        return;
    }
    m_newPlaybookIcon = symbol;
    Q_EMIT changed();
}

void PlaybooksPageModel::pickOpenedIcon(const QString &symbol)
{
    if (m_selected)
        m_s.icons.setSymbol(symbol, m_selected->id);
}

void PlaybooksPageModel::commitNameField()
{
    const QString name = m_newPlaybookName.trimmed();
    if (name.isEmpty())
        return;
    if (m_editingPlaybookId)
        startDetached(runRename(*m_editingPlaybookId, name), QStringLiteral("[PlaybooksPageModel] rename"));
    else
        startDetached(runCreate(name, m_newPlaybookIcon), QStringLiteral("[PlaybooksPageModel] create"));
}

void PlaybooksPageModel::cancelNameField()
{
    m_showInlineAdd = false;
    m_editingPlaybookId.reset();
    m_newPlaybookName.clear();
    Q_EMIT changed();
}

QCoro::Task<void> PlaybooksPageModel::runCreate(QString name, QString icon)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        VantorixPlaybook created = co_await m_s.client.createPlaybook(name);
        if (!self)
            co_return;
        // Written only now, under the id the service gave it; the default is never written.
        if (icon != kDefaultPlaybookIcon)
            m_s.icons.setSymbol(icon, created.id);
        m_playbooks.append(created);
        m_showInlineAdd = false;
        m_newPlaybookName.clear();
        m_newPlaybookIcon = kDefaultPlaybookIcon;
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<void> PlaybooksPageModel::runRename(QString id, QString name)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        VantorixPlaybook renamed = co_await m_s.client.renamePlaybook(id, name);
        if (!self)
            co_return;
        for (VantorixPlaybook &entry : m_playbooks) {
            if (entry.id != id)
                continue;
            VantorixPlaybook merged = renamed;
            // An answer without counts keeps the ones the list had.
            if (!merged.example_count)
                merged.example_count = entry.example_count;
            if (!merged.examples)
                merged.examples = entry.examples;
            entry = merged;
            break;
        }
        if (isOpened(id))
            m_selected = renamed;
        m_showInlineAdd = false;
        m_newPlaybookName.clear();
        m_editingPlaybookId.reset();
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
    }
    Q_EMIT changed();
}

// ---- Deletion ------------------------------------------------------------------------------

void PlaybooksPageModel::requestDeletePlaybook(const VantorixPlaybook &playbook)
{
    PendingDelete pending;
    pending.kind = PendingDelete::Kind::Playbook;
    pending.playbook = playbook;
    m_pendingDelete = pending;
    Q_EMIT changed();
}

void PlaybooksPageModel::requestDeleteExample(const VantorixPlaybookExample &example, const VantorixPlaybook &playbook)
{
    PendingDelete pending;
    pending.kind = PendingDelete::Kind::Example;
    pending.playbook = playbook;
    pending.example = example;
    m_pendingDelete = pending;
    Q_EMIT changed();
}

void PlaybooksPageModel::dismissPendingDelete()
{
    m_pendingDelete.reset();
    Q_EMIT changed();
}

void PlaybooksPageModel::confirmPendingDelete()
{
    if (!m_pendingDelete)
        return;
    const PendingDelete pending = *m_pendingDelete;
    dismissPendingDelete();
    if (pending.kind == PendingDelete::Kind::Playbook)
        startDetached(runDeletePlaybook(pending.playbook), QStringLiteral("[PlaybooksPageModel] delete"));
    else
        startDetached(runDeleteExample(pending.example, pending.playbook),
                      QStringLiteral("[PlaybooksPageModel] delete example"));
}

QCoro::Task<void> PlaybooksPageModel::runDeletePlaybook(VantorixPlaybook playbook)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        co_await m_s.client.deletePlaybook(playbook.id);
        if (!self)
            co_return;
        m_playbooks.removeIf([&](const VantorixPlaybook &entry) { return entry.id == playbook.id; });
        m_s.icons.remove(playbook.id);
        if (m_editingPlaybookId == playbook.id) {
            m_showInlineAdd = false;
            m_editingPlaybookId.reset();
            m_newPlaybookName.clear();
        }
        if (isOpened(playbook.id)) {
            m_selected.reset();
            m_examples.clear();
        }
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
    }
    Q_EMIT changed();
}

// ---- Details -------------------------------------------------------------------------------

void PlaybooksPageModel::beginEditingDetails(const VantorixPlaybook &playbook)
{
    m_detailName = playbook.name;
    m_detailDescription = playbook.description.value_or(QString());
    m_detailSystemPrompt = playbook.system_prompt.value_or(QString());
    m_detailTriggers = playbooktriggers::join(playbook.trigger_phrases.value_or(QStringList()));
    m_isEditingDetails = true;
    Q_EMIT changed();
}

void PlaybooksPageModel::cancelEditingDetails()
{
    m_isEditingDetails = false;
    m_detailName.clear();
    m_detailDescription.clear();
    m_detailSystemPrompt.clear();
    m_detailTriggers.clear();
    Q_EMIT changed();
}

void PlaybooksPageModel::saveDetails()
{
    if (!m_selected)
        return;
    const QString name = m_detailName.trimmed();
    if (name.isEmpty())
        return;
    const QStringList triggers = playbooktriggers::split(m_detailTriggers);
    startDetached(runSaveDetails(*m_selected, name, nonEmpty(m_detailDescription.trimmed()),
                                 nonEmpty(m_detailSystemPrompt.trimmed()),
                                 triggers.isEmpty() ? std::nullopt : std::optional<QStringList>(triggers)),
                  QStringLiteral("[PlaybooksPageModel] save details"));
}

QCoro::Task<void> PlaybooksPageModel::runSaveDetails(VantorixPlaybook playbook, QString name,
                                                     std::optional<QString> description,
                                                     std::optional<QString> systemPrompt,
                                                     std::optional<QStringList> triggers)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        co_await m_s.client.updatePlaybook(playbook.id, name, description, systemPrompt, triggers);
        if (!self)
            co_return;
        VantorixPlaybook saved = co_await m_s.client.fetchPlaybook(playbook.id);
        if (!self)
            co_return;
        applySavedPlaybook(saved, playbook.id);
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
        Q_EMIT changed();
    }
}

void PlaybooksPageModel::applySavedPlaybook(const VantorixPlaybook &saved, const QString &savedId)
{
    for (VantorixPlaybook &entry : m_playbooks) {
        if (entry.id == savedId) {
            entry = saved;
            break;
        }
    }
    // A save that lands after the user opened another playbook updates the
    // list alone: the page keeps showing what the user opened.
    if (!isOpened(savedId)) {
        verboseLog(QStringLiteral("[PlaybooksPageModel] Saved playbook %1 updates the list only: another one is open")
                       .arg(savedId));
        Q_EMIT changed();
        return;
    }
    verboseLog(QStringLiteral("[PlaybooksPageModel] Saved playbook %1 shown").arg(savedId));
    m_selected = saved;
    m_examples = saved.examples.value_or(QList<VantorixPlaybookExample>());
    cancelEditingDetails();
}

// ---- Examples ------------------------------------------------------------------------------

void PlaybooksPageModel::toggleAddExample()
{
    if (m_showAddExample) {
        m_showAddExample = false;
    } else {
        m_showAddExample = true;
        m_editingExampleId.reset();
    }
    m_newExampleText.clear();
    Q_EMIT changed();
}

void PlaybooksPageModel::cancelAddExample()
{
    m_showAddExample = false;
    m_newExampleText.clear();
    Q_EMIT changed();
}

void PlaybooksPageModel::addExample()
{
    if (!m_selected)
        return;
    const QString text = m_newExampleText.trimmed();
    if (text.isEmpty())
        return;
    startDetached(runAddExample(*m_selected, text), QStringLiteral("[PlaybooksPageModel] add example"));
}

QCoro::Task<void> PlaybooksPageModel::runAddExample(VantorixPlaybook playbook, QString text)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        VantorixPlaybookExample added = co_await m_s.client.addExample(playbook.id, text);
        if (!self)
            co_return;
        // An answer for a playbook no longer opened changes only the list (reloaded below).
        if (isOpened(playbook.id)) {
            m_examples.append(added);
            m_showAddExample = false;
            m_newExampleText.clear();
            m_error.reset();
        }
        Q_EMIT changed();
        startReload();
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
        Q_EMIT changed();
    }
}

void PlaybooksPageModel::beginEditingExample(const VantorixPlaybookExample &example)
{
    m_editingExampleId = example.id;
    m_editingExampleText = example.input;
    m_showAddExample = false;
    Q_EMIT changed();
}

void PlaybooksPageModel::cancelEditingExample()
{
    m_editingExampleId.reset();
    m_editingExampleText.clear();
    Q_EMIT changed();
}

void PlaybooksPageModel::saveEditedExample(const VantorixPlaybookExample &example, const VantorixPlaybook &playbook)
{
    const QString text = m_editingExampleText.trimmed();
    if (text.isEmpty())
        return;
    startDetached(runSaveExample(example, playbook, text), QStringLiteral("[PlaybooksPageModel] save example"));
}

QCoro::Task<void> PlaybooksPageModel::runSaveExample(VantorixPlaybookExample example, VantorixPlaybook playbook,
                                                     QString text)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        VantorixPlaybookExample saved = co_await m_s.client.updateExample(playbook.id, example.id, text);
        if (!self)
            co_return;
        if (isOpened(playbook.id)) {
            for (VantorixPlaybookExample &entry : m_examples) {
                if (entry.id == example.id) {
                    entry = saved;
                    break;
                }
            }
            m_editingExampleId.reset();
            m_editingExampleText.clear();
            m_error.reset();
        }
        Q_EMIT changed();
        startReload();
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
        Q_EMIT changed();
    }
}

QCoro::Task<void> PlaybooksPageModel::runDeleteExample(VantorixPlaybookExample example, VantorixPlaybook playbook)
{
    QPointer<PlaybooksPageModel> self(this);
    try {
        co_await m_s.client.deleteExample(playbook.id, example.id);
        if (!self)
            co_return;
        if (isOpened(playbook.id)) {
            m_examples.removeIf([&](const VantorixPlaybookExample &entry) { return entry.id == example.id; });
            m_error.reset();
        }
        Q_EMIT changed();
        startReload();
    } catch (...) {
        if (!self)
            co_return;
        fail(std::current_exception());
        Q_EMIT changed();
    }
}

#include "moc_PlaybooksPageModel.cpp"
