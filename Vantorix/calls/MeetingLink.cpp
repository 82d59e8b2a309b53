#include "calls/MeetingLink.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <utility>
#include <vector>

namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption;
const QString kRun = QStringLiteral("[^\\s\"'<>]");

const QRegularExpression &zoomWebClientPattern()
{
    static const QRegularExpression re(
        QStringLiteral(
            "^https:\\/\\/((?:[a-z0-9-]+\\.)?(?:zoom\\.us|zoomgov\\.com))\\/wc\\/(?:join\\/)?(\\d{9,12})(?:[\\/?#]|$)"),
        kCaseless);
    return re;
}

const std::vector<std::pair<QString, QRegularExpression>> &meetingPatterns()
{
    static const std::vector<std::pair<QString, QRegularExpression>> table{
        {QStringLiteral("google_meet"),
         QRegularExpression(
             QStringLiteral("https:\\/\\/meet\\.google\\.com\\/(?:meet\\/)?[a-z]{3}-[a-z]{4}-[a-z]{3}\\b"), kCaseless)},
        {QStringLiteral("zoom"),
         QRegularExpression(
             QStringLiteral("https:\\/\\/(?:[a-z0-9-]+\\.)?(?:zoom\\.us|zoomgov\\.com)\\/(?:j|w|s|my)\\/") + kRun
                 + QStringLiteral("+"),
             kCaseless)},
        {QStringLiteral("teams"),
         QRegularExpression(
             QStringLiteral("https:\\/\\/(?:teams\\.microsoft\\.com|teams\\.live\\.com)\\/(?:l\\/meetup-join|meet)\\/")
                 + kRun + QStringLiteral("+"),
             kCaseless)},
        {QStringLiteral("webex"),
         QRegularExpression(
             QStringLiteral(
                 "https:\\/\\/(?:[a-z0-9-]+\\.)?webex\\.com\\/(?:meet|join|[a-z0-9-]+\\/j\\.php|wbxmjs\\/joinservice)")
                 + kRun + QStringLiteral("*"),
             kCaseless)},
        {QStringLiteral("goto"),
         QRegularExpression(
             QStringLiteral("https:\\/\\/(?:meet\\.goto\\.com|(?:(?:www|global)\\.)?gotomeeting\\.com\\/join)\\/")
                 + kRun + QStringLiteral("+"),
             kCaseless)},
    };
    return table;
}

} // namespace

std::optional<MeetingLink> MeetingLink::zoomLink(const QString &host, const QString &kind, const QString &id,
                                                 const QString &text)
{
    if (id.isEmpty())
        return std::nullopt;
    std::optional<QString> pass;
    const QUrl parsed(text);
    if (parsed.isValid() && parsed.hasQuery()) {
        const auto items = QUrlQuery(parsed).queryItems(QUrl::FullyDecoded);
        for (const auto &item : items)
            if (item.first == QLatin1String("pwd")) {
                pass = item.second;
                break;
            }
    }
    MeetingLink link;
    link.url = QStringLiteral("https://") + host + QLatin1Char('/') + kind + QLatin1Char('/') + id;
    if (pass && !pass->isEmpty())
        link.url += QStringLiteral("?pwd=") + *pass;
    link.platform = QStringLiteral("zoom");
    link.key = kind == QLatin1String("my") ? QStringLiteral("zoom:my:") + id.toLower() : QStringLiteral("zoom:") + id;
    return link;
}

std::optional<MeetingLink> MeetingLink::detect(const std::optional<QString> &input)
{
    if (!input)
        return std::nullopt;
    QString text = input->trimmed();
    if (text.isEmpty() || text.size() > 2000)
        return std::nullopt;
    for (const QChar c : text)
        if (c.isSpace())
            return std::nullopt;
    const QString lower = text.toLower();
    if (lower.startsWith(QLatin1String("http://")))
        text = QStringLiteral("https://") + text.mid(7);
    else if (!lower.startsWith(QLatin1String("https://")))
        text = QStringLiteral("https://") + text;
    if (const qsizetype hash = text.indexOf(QLatin1Char('#')); hash >= 0)
        text.truncate(hash);

    if (const auto m = zoomWebClientPattern().match(text); m.hasMatch()) {
        QString host = m.captured(1).toLower();
        if (host == QLatin1String("app.zoom.us"))
            host = QStringLiteral("zoom.us");
        return zoomLink(host, QStringLiteral("j"), m.captured(2), text);
    }
    for (const auto &[platform, re] : meetingPatterns()) {
        const auto m = re.match(text);
        if (!m.hasMatch() || m.capturedStart() != 0)
            continue;
        const QUrl url(m.captured(0));
        if (!url.isValid() || url.host().isEmpty())
            continue;
        const QString host = url.host().toLower();
        const QString path = url.path(QUrl::FullyDecoded);
        if (platform == QLatin1String("google_meet")) {
            const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const QString code = pieces.isEmpty() ? QString() : pieces.last().toLower();
            return MeetingLink{QStringLiteral("https://meet.google.com/") + code, platform,
                               QStringLiteral("google_meet:") + code};
        }
        if (platform == QLatin1String("zoom")) {
            const QStringList pieces = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
            if (pieces.size() < 2)
                continue;
            return zoomLink(host, pieces.at(0).toLower(), pieces.at(1), text);
        }
        return MeetingLink{text, platform, platform + QLatin1Char(':') + host + path.toLower()};
    }
    return std::nullopt;
}

QString MeetingLink::platformName(const QString &platform)
{
    if (platform == QLatin1String("google_meet"))
        return QStringLiteral("Google Meet");
    if (platform == QLatin1String("zoom"))
        return QStringLiteral("Zoom");
    if (platform == QLatin1String("teams"))
        return QStringLiteral("Teams");
    if (platform == QLatin1String("webex"))
        return QStringLiteral("Webex");
    if (platform == QLatin1String("goto"))
        return QStringLiteral("GoTo");
    return QStringLiteral("Video");
}
