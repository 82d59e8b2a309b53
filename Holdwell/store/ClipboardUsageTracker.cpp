#include "Holdwell/store/ClipboardUsageTracker.h"

#include "platform/SaveFile.h"

#include "Holdwell/store/HoldwellLogging.h"
#include "Holdwell/store/core/ClipboardSecrets.h"

#include "platform/Paths.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <utility>

namespace {

// The usage records and the hidden suggestions: far less than this.
constexpr qint64 kMostUsageFileBytes = 64 * 1024 * 1024;

const QString kSecretKeyPrefix = QStringLiteral("secret:");

QString collapsed(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return text.split(spaces, Qt::SkipEmptyParts).join(QLatin1Char(' '));
}

int characters(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString usageDate(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> parsedUsageDate(const QJsonValue &value)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return t.toUTC();
}

std::optional<ClipboardUsageRecord> recordFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    const auto used = parsedUsageDate(o.value(QStringLiteral("lastUsedAt")));
    const QJsonValue text = o.value(QStringLiteral("text"));
    const QJsonValue copies = o.value(QStringLiteral("copyCount"));
    const QJsonValue pastes = o.value(QStringLiteral("pasteCount"));
    if (!used || !text.isString() || !copies.isDouble() || !pastes.isDouble())
        return std::nullopt;
    ClipboardUsageRecord r;
    r.text = text.toString();
    r.copyCount = copies.toInt();
    r.pasteCount = pastes.toInt();
    r.lastUsedAt = *used;
    const QJsonValue days = o.value(QStringLiteral("days"));
    const QJsonValue source = o.value(QStringLiteral("source"));
    const QJsonValue dismissed = o.value(QStringLiteral("dismissed"));
    if (days.isDouble())
        r.days = days.toInt();
    else if (!days.isUndefined() && !days.isNull())
        return std::nullopt;
    if (source.isString())
        r.source = source.toString();
    else if (!source.isUndefined() && !source.isNull())
        return std::nullopt;
    if (dismissed.isBool())
        r.dismissed = dismissed.toBool();
    else if (!dismissed.isUndefined() && !dismissed.isNull())
        return std::nullopt;
    return r;
}

QJsonObject recordToJson(const ClipboardUsageRecord &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("text"), r.text);
    o.insert(QStringLiteral("copyCount"), r.copyCount);
    o.insert(QStringLiteral("pasteCount"), r.pasteCount);
    o.insert(QStringLiteral("lastUsedAt"), usageDate(r.lastUsedAt));
    if (r.days)
        o.insert(QStringLiteral("days"), *r.days);
    if (r.source)
        o.insert(QStringLiteral("source"), *r.source);
    if (r.dismissed)
        o.insert(QStringLiteral("dismissed"), *r.dismissed);
    return o;
}

bool writePrivately(const QString &folder, const QString &path, const QByteArray &bytes, QString *error)
{
    if (!Paths::makePrivateFolder(folder, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !savefile::commitWhole(file, bytes)) {
        *error = file.errorString();
        return false;
    }
    Paths::makePrivateFile(path);
    return true;
}

} // namespace

ClipboardUsageTracker::ClipboardUsageTracker(Clock &clock, Scheduler &scheduler, const QString &folder)
    : m_clock(clock), m_scheduler(scheduler), m_folder(folder)
{
    if (const auto hidden = regularfile::read(hiddenFilePath(), kMostUsageFileBytes).bytes) {
        const QJsonDocument doc = QJsonDocument::fromJson(*hidden);
        QStringList list;
        bool ok = doc.isArray();
        for (const QJsonValue &v : doc.array()) {
            ok = ok && v.isString();
            list << v.toString();
        }
        if (ok) {
            m_hidden = list.mid(std::max<qsizetype>(0, list.size() - kMaxHiddenSuggestions));
            m_hiddenSet = QSet<QString>(m_hidden.cbegin(), m_hidden.cend());
        }
    }
    loadRecords();
}

ClipboardUsageTracker::~ClipboardUsageTracker()
{
    m_scheduler.cancel(m_saveTimer);
    if (m_savePending)
        saveRecords();
}

QString ClipboardUsageTracker::usageFilePath() const
{
    return m_folder + QStringLiteral("/clipboard-usage.json");
}

QString ClipboardUsageTracker::hiddenFilePath() const
{
    return m_folder + QStringLiteral("/clipboard-suggestions-hidden.json");
}

QString ClipboardUsageTracker::usageKey(const QString &text)
{
    // Diacritics folded: the text decomposed, its combining marks dropped.
    const QString decomposed = collapsed(text).normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    return folded.toCaseFolded().toLower();
}

QString ClipboardUsageTracker::comparisonKey(const QString &text)
{
    QString key = usageKey(text);
    for (const char *prefix : {"https://", "http://", "mailto:"})
        if (key.startsWith(QLatin1String(prefix)))
            key.remove(0, int(qstrlen(prefix)));
    if (key.startsWith(QLatin1String("www.")))
        key.remove(0, 4);
    while (key.endsWith(QLatin1Char('/')))
        key.chop(1);
    return key;
}

QString ClipboardUsageTracker::fingerprint(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<QString> ClipboardUsageTracker::trackableText(const QString &text, int maxLength)
{
    const QString t = collapsed(text).trimmed();
    const int length = characters(t);
    if (length < 8 || length > maxLength || ClipboardSecrets::looksLikeKeyOrCardNumber(t))
        return std::nullopt;
    return t;
}

QString ClipboardUsageTracker::recordKey(const QString &trackable)
{
    if (ClipboardSecrets::label(trackable))
        return kSecretKeyPrefix + fingerprint(usageKey(trackable));
    return usageKey(trackable);
}

QList<ClipboardShortcutSuggestion> ClipboardUsageTracker::suggestions(const QList<DictionaryEntryTexts> &existing,
                                                                      int limit) const
{
    QList<ShortcutSuggestions::Usage> usages;
    usages.reserve(m_records.size());
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const auto text = clearText(it.key());
        if (!text)
            continue;
        const ClipboardUsageRecord &r = it.value();
        usages.append({*text, r.copyCount, r.pasteCount, r.days.value_or(1), r.lastUsedAt, r.source});
    }
    return ShortcutSuggestions::build(
        usages, existing, [this](const QString &text) { return isHidden(text); }, limit, m_spelling);
}

std::optional<QString> ClipboardUsageTracker::clearText(const QString &key) const
{
    if (m_secretTexts.contains(key))
        return m_secretTexts.value(key);
    if (m_records.contains(key) && !key.startsWith(kSecretKeyPrefix))
        return m_records.value(key).text;
    return std::nullopt;
}

template<class Update>
void ClipboardUsageTracker::record(const ClipboardItem &item, Update update)
{
    if (item.contentType == ClipboardContentType::Image || item.contentType == ClipboardContentType::FileURL
        || !item.textContent)
        return;
    const auto trackable = trackableText(*item.textContent, kMaxReplacementLength);
    if (!trackable)
        return;
    const QString key = recordKey(*trackable);
    const bool secret = key.startsWith(kSecretKeyPrefix);
    const QDateTime now = m_clock.now();
    auto it = m_records.find(key);
    if (it == m_records.end()) {
        ClipboardUsageRecord fresh;
        fresh.text = secret ? ClipboardSecrets::masked(*trackable) : *trackable;
        fresh.lastUsedAt = now;
        fresh.days = 1;
        it = m_records.insert(key, fresh);
        m_recordsAdded.insert(key);
    }
    if (secret)
        m_secretTexts.insert(key, *trackable);
    if (it->lastUsedAt.toLocalTime().date() != now.toLocalTime().date())
        it->days = it->days.value_or(1) + 1;
    update(*it);
    it->lastUsedAt = now;
    pruneRecords();
    scheduleSave();
}

void ClipboardUsageTracker::recordCopy(const ClipboardItem &item, const std::optional<QString> &source)
{
    record(item, [&source](ClipboardUsageRecord &r) {
        ++r.copyCount;
        if (source)
            r.source = source;
    });
}

void ClipboardUsageTracker::recordPaste(const ClipboardItem &item)
{
    record(item, [](ClipboardUsageRecord &r) { ++r.pasteCount; });
}

void ClipboardUsageTracker::forget(const ClipboardItem &item)
{
    if (!item.textContent)
        return;
    const auto trackable = trackableText(*item.textContent, kMaxTrackedTextLength);
    const QString key = trackable ? recordKey(*trackable) : usageKey(*item.textContent);
    m_records.remove(key);
    m_secretTexts.remove(key);
    saveRecords();
}

void ClipboardUsageTracker::forgetAll()
{
    m_records.clear();
    m_secretTexts.clear();
    saveRecords();
}

void ClipboardUsageTracker::retainRecords(const QList<ClipboardItem> &items)
{
    // The history is read again after every copy, mostly the same items: an
    // item's keys are worked out once (the folding, the grapheme count and
    // the secrets labeller's expressions) and kept while its text stays the
    // same; each key counts the items that name it, so only the keys whose
    // last item left (and the records added since) are looked at.
    const quint64 reading = ++m_reading;
    for (const ClipboardItem &item : items) {
        if (!item.textContent)
            continue;
        const QString &text = *item.textContent;
        auto known = m_itemKeys.find(item.id);
        if (known != m_itemKeys.end()) {
            if (known->text.isSharedWith(text) || known->text == text) {
                known->reading = reading;
                continue;
            }
            releaseKeys(*known);
        }
        ItemKeys k;
        k.text = text;
        k.usageKey = usageKey(text);
        if (const auto trackable = trackableText(text, kMaxTrackedTextLength))
            k.recordKey = recordKey(*trackable);
        k.reading = reading;
        holdKeys(k);
        m_itemKeys.insert(item.id, std::move(k));
    }
    for (auto it = m_itemKeys.begin(); it != m_itemKeys.end();) {
        if (it->reading == reading) {
            ++it;
            continue;
        }
        releaseKeys(*it);
        it = m_itemKeys.erase(it);
    }
    const qsizetype before = m_records.size();
    const auto unnamed = [this](const QString &key) { return !m_keyUses.contains(key); };
    if (std::exchange(m_checkAllRecords, false)) {
        m_records.removeIf(
            [&unnamed](const QHash<QString, ClipboardUsageRecord>::iterator it) { return unnamed(it.key()); });
        m_secretTexts.removeIf(
            [this](const QHash<QString, QString>::iterator it) { return !m_records.contains(it.key()); });
    } else {
        for (const QSet<QString> *keys : {&m_released, &m_recordsAdded})
            for (const QString &key : *keys)
                if (unnamed(key)) {
                    m_records.remove(key);
                    m_secretTexts.remove(key);
                }
    }
    m_released.clear();
    m_recordsAdded.clear();
    if (m_records.size() != before)
        saveRecords();
}

void ClipboardUsageTracker::holdKeys(const ItemKeys &keys)
{
    ++m_keyUses[keys.usageKey];
    if (!keys.recordKey.isEmpty())
        ++m_keyUses[keys.recordKey];
}

void ClipboardUsageTracker::releaseKeys(const ItemKeys &keys)
{
    releaseKey(keys.usageKey);
    if (!keys.recordKey.isEmpty())
        releaseKey(keys.recordKey);
}

void ClipboardUsageTracker::releaseKey(const QString &key)
{
    const auto it = m_keyUses.find(key);
    if (it == m_keyUses.end())
        return;
    if (--*it <= 0) {
        m_keyUses.erase(it);
        m_released.insert(key);
    }
}

void ClipboardUsageTracker::hideSuggestions(const QStringList &texts)
{
    bool added = false;
    for (const QString &text : texts) {
        const QString print = fingerprint(comparisonKey(text));
        if (m_hiddenSet.contains(print))
            continue;
        m_hiddenSet.insert(print);
        m_hidden << print;
        added = true;
    }
    if (!added)
        return;
    if (m_hidden.size() > kMaxHiddenSuggestions) {
        m_hidden = m_hidden.mid(m_hidden.size() - kMaxHiddenSuggestions);
        m_hiddenSet = QSet<QString>(m_hidden.cbegin(), m_hidden.cend());
    }
    saveHiddenFingerprints();
}

void ClipboardUsageTracker::pruneRecords()
{
    if (m_records.size() <= kMaxRecords)
        return;
    QList<QString> keys = m_records.keys();
    std::sort(keys.begin(), keys.end(), [this](const QString &a, const QString &b) {
        const ClipboardUsageRecord &ra = m_records[a];
        const ClipboardUsageRecord &rb = m_records[b];
        if (ra.uses() != rb.uses())
            return ra.uses() > rb.uses();
        return ra.lastUsedAt > rb.lastUsedAt;
    });
    for (qsizetype i = kMaxRecords; i < keys.size(); ++i) {
        m_records.remove(keys.at(i));
        m_secretTexts.remove(keys.at(i));
    }
}

void ClipboardUsageTracker::loadRecords()
{
    m_checkAllRecords = true; // the file's records are asked at the next reading
    const regularfile::Read file = regularfile::read(usageFilePath(), kMostUsageFileBytes);
    if (!file) {
        if (file.refusal != regularfile::Refusal::Missing)
            regularfile::setAside(usageFilePath(), file.reason, QStringLiteral("ClipboardUsageTracker"));
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(*file.bytes);
    QHash<QString, ClipboardUsageRecord> decoded;
    bool ok = doc.isObject();
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); ok && it != object.end(); ++it) {
        const auto r = recordFromJson(it.value());
        ok = r.has_value();
        if (ok)
            decoded.insert(it.key(), *r);
    }
    if (!ok) {
        // Kept aside: the next save would otherwise replace it unseen.
        const QString aside = usageFilePath() + QStringLiteral(".unreadable-")
            + QString::number(m_clock.now().toSecsSinceEpoch());
        QFile::rename(usageFilePath(), aside);
        qCWarning(lcHoldwell).noquote() << "[ClipboardUsageTracker] Clipboard usage file unreadable, kept as" << aside;
        return;
    }
    QStringList dismissed;
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it) {
        const bool secret = it.key().startsWith(kSecretKeyPrefix);
        if (!secret && !trackableText(it->text, kMaxTrackedTextLength))
            continue;
        // A secret written in clear by an older version is filed anew.
        if (!secret && ClipboardSecrets::label(it->text)) {
            ClipboardUsageRecord masked = *it;
            masked.text = ClipboardSecrets::masked(it->text);
            m_records.insert(recordKey(it->text), masked);
        } else {
            m_records.insert(it.key(), *it);
        }
        if (it->dismissed.value_or(false))
            dismissed << it->text;
    }
    if (!dismissed.isEmpty())
        hideSuggestions(dismissed);
    pruneRecords();
    if (m_records.size() != decoded.size() || m_records.keys() != decoded.keys())
        scheduleSave();
}

void ClipboardUsageTracker::scheduleSave()
{
    m_scheduler.cancel(m_saveTimer);
    m_savePending = true;
    m_saveTimer = m_scheduler.schedule(kSaveDelayMs, nullptr, [this] { saveRecords(); });
}

void ClipboardUsageTracker::flush()
{
    if (m_savePending)
        saveRecords();
}

void ClipboardUsageTracker::saveRecords()
{
    m_scheduler.cancel(m_saveTimer);
    m_savePending = false;
    QJsonObject object;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        object.insert(it.key(), recordToJson(*it));
    QString error;
    if (!writePrivately(m_folder, usageFilePath(), QJsonDocument(object).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcHoldwell).noquote() << "[ClipboardUsageTracker] Failed to save clipboard usage:" << error;
}

void ClipboardUsageTracker::saveHiddenFingerprints()
{
    QJsonArray array;
    for (const QString &print : std::as_const(m_hidden))
        array.append(print);
    QString error;
    if (!writePrivately(m_folder, hiddenFilePath(), QJsonDocument(array).toJson(QJsonDocument::Compact), &error))
        qCWarning(lcHoldwell).noquote() << "[ClipboardUsageTracker] Failed to save hidden suggestions:" << error;
}
