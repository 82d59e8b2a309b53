#include "settings/core/AppNameKeys.h"

#include <QChar>
#include <QHash>
#include <array>
#include <limits>
#include <utility>

namespace {

// Code points with the default-ignorable property that are not of the format
// category (which is tested on its own).
bool isDefaultIgnorable(char32_t c)
{
    return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x115F && c <= 0x1160) || (c >= 0x17B4 && c <= 0x17B5)
        || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E)
        || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0
        || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0x1D173 && c <= 0x1D17A)
        || (c >= 0xE0000 && c <= 0xE0FFF);
}

bool isAlphanumericScalar(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

template<typename Keep>
QString keepScalars(const QString &text, Keep keep)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (keep(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

const QHash<QString, QString> &appNameAliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("chrome"), QStringLiteral("googlechrome")},
        {QStringLiteral("edge"), QStringLiteral("microsoftedge")},
        {QStringLiteral("teams"), QStringLiteral("microsoftteams")},
        {QStringLiteral("outlook"), QStringLiteral("microsoftoutlook")},
        {QStringLiteral("word"), QStringLiteral("microsoftword")},
        {QStringLiteral("excel"), QStringLiteral("microsoftexcel")},
        {QStringLiteral("powerpoint"), QStringLiteral("microsoftpowerpoint")},
        {QStringLiteral("onenote"), QStringLiteral("microsoftonenote")},
        {QStringLiteral("code"), QStringLiteral("visualstudiocode")},
        {QStringLiteral("vscode"), QStringLiteral("visualstudiocode")},
        {QStringLiteral("iterm2"), QStringLiteral("iterm")},
        {QStringLiteral("telegramdesktop"), QStringLiteral("telegram")},
        {QStringLiteral("zoom"), QStringLiteral("zoomus")},
        {QStringLiteral("brave"), QStringLiteral("bravebrowser")},
        {QStringLiteral("firefoxdeveloperedition"), QStringLiteral("firefox")},
        {QStringLiteral("msedge"), QStringLiteral("microsoftedge")},
        {QStringLiteral("winword"), QStringLiteral("microsoftword")},
        {QStringLiteral("explorer"), QStringLiteral("finder")},
        {QStringLiteral("fileexplorer"), QStringLiteral("finder")},
        {QStringLiteral("notepad"), QStringLiteral("textedit")},
    };
    return table;
}

const QHash<QString, QString> &appSiteHosts()
{
    static const QHash<QString, QString> table = [] {
        static constexpr std::array<std::pair<const char *, const char *>, 107> rows{{
            {"slack", "slack.com"},
            {"gmail", "mail.google.com"},
            {"googlemail", "mail.google.com"},
            {"chatgpt", "chatgpt.com"},
            {"claude", "claude.ai"},
            {"gemini", "gemini.google.com"},
            {"perplexity", "perplexity.ai"},
            {"grok", "grok.com"},
            {"copilot", "copilot.microsoft.com"},
            {"deepseek", "deepseek.com"},
            {"lechat", "mistral.ai"},
            {"mistral", "mistral.ai"},
            {"notion", "notion.so"},
            {"obsidian", "obsidian.md"},
            {"evernote", "evernote.com"},
            {"craft", "craft.do"},
            {"bear", "bear.app"},
            {"todoist", "todoist.com"},
            {"linear", "linear.app"},
            {"jira", "atlassian.com"},
            {"trello", "trello.com"},
            {"asana", "asana.com"},
            {"clickup", "clickup.com"},
            {"monday", "monday.com"},
            {"airtable", "airtable.com"},
            {"figma", "figma.com"},
            {"canva", "canva.com"},
            {"miro", "miro.com"},
            {"loom", "loom.com"},
            {"github", "github.com"},
            {"githubdesktop", "github.com"},
            {"gitlab", "gitlab.com"},
            {"cursor", "cursor.com"},
            {"visualstudiocode", "code.visualstudio.com"},
            {"windsurf", "windsurf.com"},
            {"warp", "warp.dev"},
            {"iterm", "iterm2.com"},
            {"raycast", "raycast.com"},
            {"xcode", "developer.apple.com"},
            {"whatsapp", "whatsapp.com"},
            {"whatsappbusiness", "whatsapp.com"},
            {"telegram", "telegram.org"},
            {"signal", "signal.org"},
            {"viber", "viber.com"},
            {"discord", "discord.com"},
            {"messenger", "messenger.com"},
            {"wechat", "wechat.com"},
            {"line", "line.me"},
            {"skype", "skype.com"},
            {"zoomus", "zoom.us"},
            {"microsoftteams", "teams.microsoft.com"},
            {"microsoftoutlook", "outlook.live.com"},
            {"microsoftword", "office.com"},
            {"microsoftexcel", "office.com"},
            {"microsoftpowerpoint", "office.com"},
            {"microsoftonenote", "onenote.com"},
            {"googlechrome", "google.com"},
            {"microsoftedge", "microsoft.com"},
            {"firefox", "mozilla.org"},
            {"bravebrowser", "brave.com"},
            {"arc", "arc.net"},
            {"opera", "opera.com"},
            {"googledocs", "docs.google.com"},
            {"docs", "docs.google.com"},
            {"googlesheets", "sheets.google.com"},
            {"sheets", "sheets.google.com"},
            {"googleslides", "slides.google.com"},
            {"googledrive", "drive.google.com"},
            {"googlecalendar", "calendar.google.com"},
            {"googlekeep", "keep.google.com"},
            {"googlemaps", "maps.google.com"},
            {"googlemeet", "meet.google.com"},
            {"meet", "meet.google.com"},
            {"youtube", "youtube.com"},
            {"x", "x.com"},
            {"twitter", "x.com"},
            {"linkedin", "linkedin.com"},
            {"instagram", "instagram.com"},
            {"facebook", "facebook.com"},
            {"threads", "threads.net"},
            {"bluesky", "bsky.app"},
            {"reddit", "reddit.com"},
            {"tiktok", "tiktok.com"},
            {"snapchat", "snapchat.com"},
            {"pinterest", "pinterest.com"},
            {"substack", "substack.com"},
            {"medium", "medium.com"},
            {"wordpress", "wordpress.com"},
            {"superhuman", "superhuman.com"},
            {"hey", "hey.com"},
            {"spark", "sparkmailapp.com"},
            {"protonmail", "proton.me"},
            {"yahoomail", "mail.yahoo.com"},
            {"spotify", "spotify.com"},
            {"dropbox", "dropbox.com"},
            {"hubspot", "hubspot.com"},
            {"salesforce", "salesforce.com"},
            {"intercom", "intercom.com"},
            {"zendesk", "zendesk.com"},
            {"shopify", "shopify.com"},
            {"stripe", "stripe.com"},
            {"revolut", "revolut.com"},
            {"paypal", "paypal.com"},
            {"airbnb", "airbnb.com"},
            {"booking", "booking.com"},
            {"uber", "uber.com"},
            {"vantorix", "vantorix.app"},
        }};
        QHash<QString, QString> hosts;
        for (const auto &[key, host] : rows)
            hosts.insert(QString::fromLatin1(key), QString::fromLatin1(host));
        return hosts;
    }();
    return table;
}

// The first word's key when the trimmed name has more than one word.
std::optional<QString> firstWordKey(const QString &trimmed)
{
    const QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().size() == trimmed.size())
        return std::nullopt;
    return appnamekeys::appLookupKey(words.first());
}

std::optional<QString> hostOfKey(const QString &key)
{
    const auto &hosts = appSiteHosts();
    if (const auto it = hosts.constFind(key); it != hosts.constEnd())
        return *it;
    if (const auto alias = appnamekeys::aliasOf(key)) {
        if (const auto it = hosts.constFind(*alias); it != hosts.constEnd())
            return *it;
    }
    return std::nullopt;
}

} // namespace

namespace appnamekeys {

QString removingFormatCharacters(const QString &text)
{
    return keepScalars(text,
                       [](char32_t c) { return QChar::category(c) != QChar::Other_Format && !isDefaultIgnorable(c); });
}

QString alphanumericsOnly(const QString &text)
{
    return keepScalars(text, isAlphanumericScalar);
}

QString trimmedName(const QString &name)
{
    return removingFormatCharacters(name).trimmed();
}

QString appLookupKey(const QString &name)
{
    return alphanumericsOnly(trimmedName(name).toLower());
}

std::int64_t djb2Hash(const QString &text, std::int64_t seed)
{
    auto hash = static_cast<std::uint64_t>(seed);
    for (const char32_t c : text.toUcs4())
        hash = hash * 33u + c;
    return static_cast<std::int64_t>(hash);
}

int placeholderIndex(const QString &name)
{
    const std::int64_t hash = djb2Hash(appLookupKey(name));
    if (hash == std::numeric_limits<std::int64_t>::min())
        return 0;
    return int((hash < 0 ? -hash : hash) % 8);
}

QColor placeholderColor(const QString &name)
{
    static constexpr std::array<std::array<float, 3>, 8> palette{{
        {0.36f, 0.42f, 0.95f},
        {0.91f, 0.30f, 0.24f},
        {0.96f, 0.65f, 0.14f},
        {0.17f, 0.66f, 0.47f},
        {0.61f, 0.35f, 0.85f},
        {0.10f, 0.62f, 0.80f},
        {0.85f, 0.33f, 0.58f},
        {0.42f, 0.47f, 0.55f},
    }};
    const auto &rgb = palette[std::size_t(placeholderIndex(name))];
    return QColor::fromRgbF(rgb[0], rgb[1], rgb[2]);
}

QString placeholderLetter(const QString &name)
{
    const QString trimmed = trimmedName(name);
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // The first user-perceived character: a base and the marks and joiners after it.
    qsizetype end = trimmed.at(0).isHighSurrogate() && trimmed.size() > 1 ? 2 : 1;
    while (end < trimmed.size()) {
        const char32_t c = trimmed.at(end).isHighSurrogate() && end + 1 < trimmed.size()
            ? QChar::surrogateToUcs4(trimmed.at(end), trimmed.at(end + 1))
            : trimmed.at(end).unicode();
        const auto category = QChar::category(c);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing && !(c >= 0xFE00 && c <= 0xFE0F) && c != 0x200D)
            break;
        end += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    return trimmed.left(end).toUpper();
}

std::optional<QString> aliasOf(const QString &key)
{
    const auto &aliases = appNameAliases();
    if (const auto it = aliases.constFind(key); it != aliases.constEnd())
        return *it;
    return std::nullopt;
}

QStringList lookupCandidates(const QString &name)
{
    const QString key = appLookupKey(name);
    if (key.isEmpty())
        return {};
    QStringList candidates{key};
    if (const auto alias = aliasOf(key))
        candidates.append(*alias);
    if (const auto first = firstWordKey(trimmedName(name)); first && !first->isEmpty()) {
        candidates.append(*first);
        if (const auto alias = aliasOf(*first))
            candidates.append(*alias);
    }
    return candidates;
}

std::optional<QString> siteHost(const QString &name)
{
    const QString trimmed = trimmedName(name);
    if (const auto host = hostOfKey(appLookupKey(trimmed)))
        return host;
    if (trimmed.contains(QLatin1Char('.')) && !trimmed.contains(QLatin1Char(' ')) && trimmed.size() >= 4)
        return trimmed.toLower();
    if (const auto first = firstWordKey(trimmed))
        return hostOfKey(*first);
    return std::nullopt;
}

} // namespace appnamekeys
