#include "desktop/DictionarySync.h"

#include "api/APIError.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

DictionarySync::DictionarySync(UserDefaults &defaults, Service service, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_s(std::move(service))
{}

DictionaryWord DictionarySync::entryFrom(const DictionaryEntryResponse &response)
{
    return DictionaryWord{response.id, response.word, response.definition.value_or(response.word), response.shortcut};
}

QJsonObject DictionarySync::cacheRecord(const DictionaryWord &entry)
{
    QJsonObject record{{QStringLiteral("id"), entry.id}, {QStringLiteral("word"), entry.word}};
    if (!entry.definition.isEmpty() && entry.definition != entry.word)
        record.insert(QStringLiteral("definition"), entry.definition);
    if (entry.shortcut && !entry.shortcut->isEmpty())
        record.insert(QStringLiteral("shortcut"), *entry.shortcut);
    return record;
}

QString DictionarySync::loadFailureMessage(std::exception_ptr error, bool emailStored, bool tokenStored)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 403)
            return QStringLiteral("Access denied. Please check your permissions");
        const bool unauthorised = (e.kind() == APIError::Kind::httpError && e.statusCode() == 401)
            || e.kind() == APIError::Kind::authenticationRequired;
        if (unauthorised) {
            if (emailStored && !tokenStored)
                return QStringLiteral("Security update: Please Sign Out and Reconnect to sync dictionary.");
            return QStringLiteral("Session expired. Please reconnect your account");
        }
    } catch (...) {}
    return QStringLiteral("Failed to load dictionary. Try again from the Dictionary tab.");
}

bool DictionarySync::hasToken() const
{
    const auto token = m_s.accessToken ? m_s.accessToken() : std::nullopt;
    return token && !token->isEmpty();
}

void DictionarySync::toast(const QString &message, ToastType type, double seconds)
{
    if (m_s.toast)
        m_s.toast(message, type, seconds);
}

void DictionarySync::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

QCoro::Task<void> DictionarySync::load()
{
    QPointer<DictionarySync> self(this);
    const quint64 generation = m_generation;
    setLoading(true);
    std::exception_ptr failure;
    QList<DictionaryEntryResponse> words;
    try {
        if (!m_defaults.contains(foundationsettings::kConnectedUserId.name) && hasToken() && m_s.fetchProfile) {
            verboseLog(QString::fromUtf8("⚠️ Detected missing user ID with valid token. Attempting recovery..."));
            const UserProfile profile = co_await m_s.fetchProfile();
            if (!self || self->m_generation != generation)
                co_return;
            settings::write(m_defaults, foundationsettings::kConnectedUserId, profile.id);
            settings::write(m_defaults, foundationsettings::kConnectedUserEmail, profile.email);
            // An empty identifier from the service would replace the device's own.
            if (profile.device_id && !profile.device_id->isEmpty())
                settings::write(m_defaults, foundationsettings::kDeviceId, *profile.device_id);
            m_defaults.synchronize();
            if (m_s.setUserEmail)
                m_s.setUserEmail(profile.email);
            verboseLog(QString::fromUtf8("✅ Recovered user info: %1 (%2)").arg(profile.email, profile.id));
        }
        if (!m_s.fetchWords)
            throw APIError::invalidResponse();
        words = co_await m_s.fetchWords();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->m_generation != generation)
        co_return; // signed out meanwhile: the answer belongs to nobody
    if (failure) {
        m_loadFailed = true;
        setLoading(false);
        verboseLog(QStringLiteral("[DictionarySync] Failed to load dictionary"));
        toast(
            loadFailureMessage(failure, m_defaults.contains(foundationsettings::kConnectedUserEmail.name), hasToken()),
            ToastType::Error, 5);
        co_return;
    }
    QList<DictionaryWord> entries;
    for (const DictionaryEntryResponse &word : words)
        entries.append(entryFrom(word));
    m_entries = entries;
    m_loadFailed = false;
    setLoading(false);
    writeCache();
    Q_EMIT entriesChanged();
}

void DictionarySync::writeCache()
{
    QJsonArray records;
    for (const DictionaryWord &entry : m_entries)
        records.append(cacheRecord(entry));
    settings::write(m_defaults, foundationsettings::kUserDictionary,
                    QString::fromUtf8(QJsonDocument(records).toJson(QJsonDocument::Compact)));
}

QCoro::Task<bool> DictionarySync::add(QString word, QString definition, std::optional<QString> shortcut)
{
    if (word.isEmpty() || !m_s.create)
        co_return false;
    QPointer<DictionarySync> self(this);
    bool done = true;
    try {
        co_await m_s.create(word, definition, shortcut);
    } catch (...) {
        done = false;
    }
    if (!self)
        co_return done;
    if (!done) {
        verboseLog(QStringLiteral("[DictionarySync] Failed to add entry"));
        toast(QStringLiteral("Failed to add dictionary entry"), ToastType::Error, 4);
        co_return false;
    }
    toast(QStringLiteral("Dictionary entry added"), ToastType::Success, 2.5);
    co_await load();
    co_return true;
}

QCoro::Task<void> DictionarySync::edit(DictionaryWord entry, QString word, QString definition,
                                       std::optional<QString> shortcut)
{
    if (!m_s.update)
        co_return;
    QPointer<DictionarySync> self(this);
    bool done = true;
    try {
        co_await m_s.update(entry.id, word, definition, shortcut);
    } catch (...) {
        done = false;
    }
    if (!self)
        co_return;
    if (!done) {
        verboseLog(QStringLiteral("[DictionarySync] Failed to update entry"));
        toast(QStringLiteral("Failed to update dictionary entry"), ToastType::Error, 4);
        co_return;
    }
    toast(QStringLiteral("Dictionary entry updated"), ToastType::Success, 2.5);
    co_await load();
}

QCoro::Task<void> DictionarySync::remove(DictionaryWord entry)
{
    if (!m_s.remove)
        co_return;
    QPointer<DictionarySync> self(this);
    bool done = true;
    try {
        co_await m_s.remove(entry.id);
    } catch (...) {
        done = false;
    }
    if (!self)
        co_return;
    if (!done) {
        verboseLog(QStringLiteral("[DictionarySync] Failed to remove entry"));
        toast(QStringLiteral("Failed to remove dictionary entry"), ToastType::Error, 4);
        co_return;
    }
    if (m_s.hideSuggestions) {
        QStringList texts{entry.word};
        if (entry.shortcut)
            texts.append(*entry.shortcut);
        m_s.hideSuggestions(texts);
    }
    toast(QStringLiteral("Dictionary entry removed"), ToastType::Success, 2.5);
    co_await load();
}

void DictionarySync::clear(bool removingCache)
{
    ++m_generation;
    m_entries.clear();
    m_loadFailed = false;
    setLoading(false);
    if (removingCache)
        m_defaults.remove(foundationsettings::kUserDictionary.name);
    Q_EMIT entriesChanged();
}

#include "moc_DictionarySync.cpp"
