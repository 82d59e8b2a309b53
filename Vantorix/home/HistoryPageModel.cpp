#include "home/HistoryPageModel.h"

#include "home/HomeClient.h"
#include "home/HomeSettings.h"
#include "home/TranscriptionPlayback.h"

#include "analytics/core/AnalyticsSettings.h"
#include "api/TranscriptionDeleteError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QMap>
#include <QPointer>
#include <algorithm>

HistoryPageModel::HistoryPageModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services))
{
    HomeClient *client = &m_s.client;
    m_playback = new TranscriptionPlayback([client](QString id) { return client->fetchAudioURL(id); }, m_s.player,
                                           this);
    connect(m_playback, &TranscriptionPlayback::changed, this, &HistoryPageModel::changed);
}

HistoryPageModel::~HistoryPageModel() = default;

HistoryDevice HistoryPageModel::device() const
{
    return historydevice::fromStored(homesettings::read(m_s.defaults, homesettings::historyDevice));
}

void HistoryPageModel::load()
{
    m_loading = true;
    m_error.reset();
    const quint64 generation = ++m_generation;
    Q_EMIT changed();
    startDetached(runLoad(generation, historydevice::platformValue(device())),
                  QStringLiteral("[HistoryPageView] load"));
}

QCoro::Task<void> HistoryPageModel::runLoad(quint64 generation, std::optional<QString> platform)
{
    QPointer<HistoryPageModel> self(this);
    std::exception_ptr failure;
    TranscriptionHistoryResponse response;
    try {
        response = co_await m_s.client.fetchHistory(kLimit, 0, platform);
    } catch (...) {
        failure = std::current_exception();
    }
    // Only the newest load shows: an older answer (another device's) is dropped.
    if (!self || generation != self->m_generation)
        co_return;
    if (failure) {
        self->m_loading = false;
        self->m_error = historyLoadErrorMessage(failure);
        verboseLog(QStringLiteral("[HistoryPageView] Error loading history: ") + describeError(failure));
        Q_EMIT self->changed();
        co_return;
    }
    self->m_items = TranscriptionHistoryItem::fromResponses(response.transcriptions, self->m_s.clock.now());
    self->m_serverFilters = response.platform_filter.value_or(false);
    self->m_loading = false;
    verboseLog(QStringLiteral("[HistoryPageView] Loaded %1 transcriptions from API").arg(self->m_items.size()));
    Q_EMIT self->changed();
    if (!self->m_serverFilters && self->device() != HistoryDevice::All)
        self->setDevice(HistoryDevice::All); // the service cannot filter: every device, loaded once more
}

void HistoryPageModel::leave()
{
    m_playback->stop();
}

void HistoryPageModel::setSearchText(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    Q_EMIT changed();
}

void HistoryPageModel::setDevice(HistoryDevice device)
{
    if (device == this->device())
        return;
    homesettings::write(m_s.defaults, homesettings::historyDevice, historydevice::rawValue(device));
    load();
}

void HistoryPageModel::setAppFilter(const std::optional<QString> &app)
{
    if (app == m_s.appFilter)
        return;
    m_s.appFilter = app;
    Q_EMIT changed();
}

bool HistoryPageModel::isChipOn(const QString &app) const
{
    return m_s.appFilter && m_s.appFilter->compare(app, Qt::CaseInsensitive) == 0;
}

void HistoryPageModel::chooseApp(const QString &app)
{
    setAppFilter(isChipOn(app) ? std::nullopt : std::optional<QString>(app));
}

void HistoryPageModel::showEverything()
{
    m_search.clear();
    m_s.appFilter.reset();
    Q_EMIT changed();
    setDevice(HistoryDevice::All);
}

void HistoryPageModel::toggleOpen(const QString &id)
{
    m_open = m_open == id ? std::nullopt : std::optional<QString>(id);
    Q_EMIT changed();
}

QList<TranscriptionHistoryItem> HistoryPageModel::filteredItems() const
{
    QList<TranscriptionHistoryItem> kept;
    for (const TranscriptionHistoryItem &item : m_items) {
        if (m_s.appFilter && !(item.app && item.app->compare(*m_s.appFilter, Qt::CaseInsensitive) == 0))
            continue;
        if (!m_search.isEmpty() && !item.text.contains(m_search, Qt::CaseInsensitive)
            && !(item.app && item.app->contains(m_search, Qt::CaseInsensitive)))
            continue;
        kept.append(item);
    }
    return kept;
}

QList<HistoryPageModel::DayGroup> HistoryPageModel::dayGroups() const
{
    QList<DayGroup> groups;
    for (const TranscriptionHistoryItem &item : filteredItems()) {
        const QDate day = item.timestamp.toLocalTime().date();
        if (groups.isEmpty() || groups.last().day != day)
            groups.append(DayGroup{day, {}});
        groups.last().items.append(item);
    }
    return groups;
}

QStringList HistoryPageModel::appOptions() const
{
    QMap<QString, int> counts;
    for (const TranscriptionHistoryItem &item : m_items)
        if (item.app && !item.app->isEmpty())
            ++counts[*item.app];
    QStringList names = counts.keys();
    std::stable_sort(names.begin(), names.end(), [&counts](const QString &a, const QString &b) {
        if (counts.value(a) != counts.value(b))
            return counts.value(a) > counts.value(b);
        return a < b;
    });
    return names;
}

QString HistoryPageModel::subtitle() const
{
    const QLocale locale;
    const qint64 count = m_items.size();
    const qint64 words = analyticssettings::read(m_s.defaults, analyticssettings::totalWordsTranscribed);
    return locale.toString(count) + (count == 1 ? QStringLiteral(" transcription") : QStringLiteral(" transcriptions"))
        + QStringLiteral(" \u00B7 ") + locale.toString(words)
        + (words == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

bool HistoryPageModel::isFiltered() const
{
    return !m_search.isEmpty() || m_s.appFilter.has_value() || device() != HistoryDevice::All;
}

HistoryPageModel::Content HistoryPageModel::content() const
{
    if (m_loading && m_items.isEmpty())
        return Content::Loading;
    if (m_error)
        return Content::Error;
    if (filteredItems().isEmpty())
        return Content::Empty;
    return Content::Sections;
}

QString HistoryPageModel::dayTitle(const QDate &day, const QDate &today, const QLocale &locale)
{
    if (day == today)
        return QStringLiteral("Today");
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    if (day.year() == today.year())
        return locale.toString(day, QStringLiteral("dddd, MMMM d"));
    return locale.toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString HistoryPageModel::dayTitle(const QDate &day) const
{
    return dayTitle(day, m_s.clock.now().toLocalTime().date());
}

void HistoryPageModel::toast(const QString &message, ToastType type, double seconds)
{
    if (m_s.actions.toast)
        m_s.actions.toast(message, type, seconds);
}

void HistoryPageModel::copy(const TranscriptionHistoryItem &item)
{
    if (m_s.actions.copy)
        m_s.actions.copy(item.text);
    toast(QStringLiteral("Copied"), ToastType::Success, 2);
}

void HistoryPageModel::paste(const TranscriptionHistoryItem &item)
{
    if (m_s.actions.paste)
        m_s.actions.paste(item.text);
}

void HistoryPageModel::addWord(const QString &word)
{
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    startDetached(runAddWord(trimmed), QStringLiteral("[HistoryPageView] add word"));
}

QCoro::Task<void> HistoryPageModel::runAddWord(QString word)
{
    QPointer<HistoryPageModel> self(this);
    // The page may go meanwhile: what it reports is kept before the request.
    HomePageActions actions = m_s.actions;
    bool added = false;
    try {
        co_await m_s.client.addWord(word);
        added = true;
    } catch (...) {}
    if (added) {
        if (actions.dictionaryChanged)
            actions.dictionaryChanged();
        if (actions.toast)
            actions.toast(QStringLiteral("\u201C") + word + QStringLiteral("\u201D added to your dictionary"),
                          ToastType::Success, 2.5);
    } else if (actions.toast) {
        actions.toast(QStringLiteral("Couldn\u2019t add the word. Check your connection."), ToastType::Error, 4);
    }
}

void HistoryPageModel::cancelDelete()
{
    m_pendingDelete.reset();
    Q_EMIT changed();
}

void HistoryPageModel::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    const QString id = m_pendingDelete->id;
    m_pendingDelete.reset();
    deleteItem(id);
}

std::optional<QString> HistoryPageModel::deleteError(const QString &id) const
{
    const auto found = m_deleteErrors.constFind(id);
    if (found == m_deleteErrors.constEnd())
        return std::nullopt;
    return *found;
}

void HistoryPageModel::deleteItem(const QString &id)
{
    if (m_deleting.contains(id))
        return;
    m_deleting.insert(id);
    m_deleteErrors.remove(id);
    Q_EMIT changed();
    startDetached(runDelete(id), QStringLiteral("[HistoryPageView] delete"));
}

QCoro::Task<void> HistoryPageModel::runDelete(QString id)
{
    QPointer<HistoryPageModel> self(this);
    std::optional<QString> error;
    try {
        co_await m_s.client.deleteTranscription(id);
    } catch (const TranscriptionDeleteError &) {
        error = QStringLiteral("Deleting isn\u2019t available yet.");
    } catch (...) {
        verboseLog(QStringLiteral("[HistoryPageView] Error deleting transcription: ")
                   + describeError(std::current_exception()));
        error = QStringLiteral("Couldn\u2019t delete it. Check your connection and try again.");
    }
    if (!self)
        co_return;
    if (error) {
        self->m_deleteErrors.insert(id, *error);
    } else {
        if (self->m_playback->playingID() == id || self->m_playback->loadingID() == id)
            self->m_playback->stop();
        self->m_items.removeIf([&id](const TranscriptionHistoryItem &item) { return item.id == id; });
        if (self->m_open == id)
            self->m_open.reset();
    }
    self->m_deleting.remove(id);
    Q_EMIT self->changed();
}

#include "moc_HistoryPageModel.cpp"
