#include "voicecommands/core/AIAppVoiceTrigger.h"

#include "voicecommands/core/VoiceCommandsSettings.h"

#include "platform/UserDefaults.h"

#include <QHash>
#include <QRegularExpression>

namespace AIAppVoiceTrigger {

const QList<Trigger> &triggers()
{
    static const QList<Trigger> rows = {
        {{QStringLiteral("claude"), QStringLiteral("code")}, Target::claudeCode},
        {{QStringLiteral("chat"), QStringLiteral("gpt")}, Target::chatGPT},
        {{QStringLiteral("chatgpt")}, Target::chatGPT},
        {{QStringLiteral("chat")}, Target::chatGPT},
        {{QStringLiteral("claude")}, Target::claude},
    };
    return rows;
}

QString displayName(Target t)
{
    switch (t) {
    case Target::chatGPT:
        return QStringLiteral("ChatGPT");
    case Target::claude:
        return QStringLiteral("Claude");
    case Target::claudeCode:
        return QStringLiteral("Claude Code");
    }
    return {};
}

const settings::Key<bool> &settingKey(Target t)
{
    switch (t) {
    case Target::chatGPT:
        return voicecommandssettings::kSendToChatGPTEnabled;
    case Target::claude:
        return voicecommandssettings::kSendToClaudeEnabled;
    case Target::claudeCode:
        break;
    }
    return voicecommandssettings::kSendToClaudeCodeEnabled;
}

QString accentColor(Target t)
{
    return t == Target::chatGPT ? QStringLiteral("#10A37F") : QStringLiteral("#D97757");
}

QString logoImage(Target t)
{
    switch (t) {
    case Target::chatGPT:
        return QStringLiteral("AppLogoChatGPT");
    case Target::claude:
        return QStringLiteral("AppLogoClaude");
    case Target::claudeCode:
        break;
    }
    return QStringLiteral("AppLogoClaudeCode");
}

QString applicationScheme(Target t)
{
    return t == Target::chatGPT ? QStringLiteral("codex") : QStringLiteral("claude");
}

QString requiredApplicationName(Target t)
{
    return t == Target::chatGPT ? QStringLiteral("ChatGPT") : QString();
}

std::optional<Match> match(const QString &trimmedText, const UserDefaults &defaults)
{
    for (const Trigger &row : triggers()) {
        const std::optional<qsizetype> end = matchWords(row.words, trimmedText);
        if (!end)
            continue;
        if (!settings::read(defaults, settingKey(row.target)))
            return std::nullopt; // the first matching row decides, even when switched off
        return Match{row.target, cleanPrompt(trimmedText.mid(*end))};
    }
    return std::nullopt;
}

std::optional<QUrl> chatURL(Target t, const QString &prompt, bool inApp)
{
    QString base;
    QStringList items;
    QString promptKey = QStringLiteral("q=");
    switch (t) {
    case Target::chatGPT:
        if (inApp) {
            base = QStringLiteral("codex://threads/new");
            items << QStringLiteral("mode=chat");
            promptKey = QStringLiteral("prompt=");
        } else {
            base = QStringLiteral("https://chatgpt.com/");
        }
        break;
    case Target::claude:
        base = inApp ? QStringLiteral("claude://claude.ai/new") : QStringLiteral("https://claude.ai/new");
        break;
    case Target::claudeCode:
        base = inApp ? QStringLiteral("claude://code/new") : QStringLiteral("https://claude.ai/code");
        break;
    }
    if (!prompt.isEmpty()) {
        // Only the unreserved characters stay as they are.
        items << promptKey + QString::fromLatin1(QUrl::toPercentEncoding(prompt));
    }
    const QString text = items.isEmpty() ? base : base + QLatin1Char('?') + items.join(QLatin1Char('&'));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<qsizetype> matchWords(const QStringList &words, const QString &text)
{
    if (words.isEmpty())
        return std::nullopt;
    // Every transcript is tried against the same few trigger rows: each row's
    // expression is compiled once per thread.
    thread_local QHash<QString, QRegularExpression> compiled;
    const QString key = words.join(QChar(0x1f));
    auto it = compiled.constFind(key);
    if (it == compiled.constEnd()) {
        if (compiled.size() >= 64)
            compiled.clear();
        QStringList escaped;
        for (const QString &w : words)
            escaped << QRegularExpression::escape(w);
        const QString pattern = QStringLiteral("^") + escaped.join(QStringLiteral("[ \\-]+"))
            + QStringLiteral("(?![\\p{L}\\p{N}'\\x{2019}])");
        it = compiled.insert(key,
                             QRegularExpression(pattern,
                                                QRegularExpression::CaseInsensitiveOption
                                                    | QRegularExpression::UseUnicodePropertiesOption));
    }
    const auto m = it->match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.capturedEnd(0);
}

QString cleanPrompt(const QString &text)
{
    static const QString dropped = QStringLiteral(",.:;!?-\u2013\u2014");
    qsizetype i = 0;
    while (i < text.size() && (dropped.contains(text.at(i)) || text.at(i).isSpace()))
        ++i;
    QString rest = text.mid(i);
    if (!rest.isEmpty())
        rest.replace(0, 1, rest.at(0).toUpper());
    return rest;
}

} // namespace AIAppVoiceTrigger

namespace CommandModePhrases {

bool isStartPhrase(const QString &text)
{
    static const QStringList phrases = {QStringLiteral("command mode"), QStringLiteral("start listening"),
                                        QStringLiteral("listen to me"), QStringLiteral("voice control")};
    static const QString trimmed = QStringLiteral(" .,!?");
    QString t = text.toLower();
    qsizetype start = 0, end = t.size();
    while (start < end && trimmed.contains(t.at(start)))
        ++start;
    while (end > start && trimmed.contains(t.at(end - 1)))
        --end;
    t = t.mid(start, end - start);
    for (const QString &p : phrases)
        if (t == p || t.endsWith(QLatin1Char(' ') + p) || t.startsWith(p + QLatin1Char(' ')))
            return true;
    return false;
}

} // namespace CommandModePhrases
