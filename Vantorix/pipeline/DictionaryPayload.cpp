#include "pipeline/DictionaryPayload.h"

#include "pipeline/PipelineSettings.h"

#include "insertion/core/DictationTextRules.h"

#include "platform/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSet>

namespace {
const QString kWord = QStringLiteral("word");

struct SendToTarget {
    const char *name;
    const settings::Key<bool> &setting;
};
const SendToTarget kTargets[] = {
    {"ChatGPT", pipelinesettings::kSendToChatGPTEnabled},
    {"Claude", pipelinesettings::kSendToClaudeEnabled},
    {"Claude Code", pipelinesettings::kSendToClaudeCodeEnabled},
};
}

QList<DictionaryEntry> DictionaryPayload::parseStoredEntries(const QString &rawText)
{
    if (rawText.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(rawText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return {};
    QList<DictionaryEntry> entries;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isObject())
            return {};
        DictionaryEntry entry;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!it.value().isString())
                return {};
            entry.insert(it.key(), it.value().toString());
        }
        entries.append(entry);
    }
    return entries;
}

QList<DictionaryEntry> DictionaryPayload::build(const QString &rawText,
                                                const QList<DictionaryEntry> &voiceCommandEntries,
                                                const UserDefaults &defaults)
{
    QList<DictionaryEntry> list;
    {
        QMutexLocker lock(&m_mutex);
        // The cache starts as ("", []), which is also what an empty text parses to.
        if (rawText != m_cachedText) {
            m_cachedText = rawText;
            m_cachedEntries = parseStoredEntries(rawText);
            ++m_parseCount;
        }
        list = m_cachedEntries;
    }
    list += DictationTextRules::vocabulary(list);
    list += DictationTextRules::spokenSymbolWords();
    list += voiceCommandEntries;

    QSet<QString> known;
    for (const auto &entry : list) {
        auto it = entry.constFind(kWord);
        if (it != entry.constEnd())
            known.insert(it->toLower());
    }
    for (const auto &target : kTargets) {
        if (!defaults.boolValue(target.setting.name))
            continue;
        const QString name = QString::fromLatin1(target.name);
        if (!known.contains(name.toLower()))
            list.append(DictionaryEntry{{kWord, name}});
    }
    return list;
}

QString DictionaryPayload::toJSONString(const QList<DictionaryEntry> &entries)
{
    QJsonArray array;
    for (const auto &entry : entries) {
        QJsonObject object;
        for (auto it = entry.constBegin(); it != entry.constEnd(); ++it)
            object.insert(it.key(), it.value());
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QStringList DictionaryPayload::words(const QList<DictionaryEntry> &entries)
{
    QStringList result;
    for (const auto &entry : entries) {
        auto it = entry.constFind(kWord);
        if (it != entry.constEnd())
            result.append(*it);
    }
    return result;
}

int DictionaryPayload::parseCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_parseCount;
}
