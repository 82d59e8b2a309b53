#include "shell/Appcast.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace appcast {

namespace {

std::optional<QList<int>> versionParts(const QString &v)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}(\\.\\d{1,9}){0,5}$"));
    if (!re.match(v).hasMatch())
        return std::nullopt;
    QList<int> parts;
    for (const QString &p : v.split(QLatin1Char('.')))
        parts << p.toInt();
    return parts;
}

QStringView attribute(const QXmlStreamAttributes &attrs, QLatin1String localName)
{
    for (const QXmlStreamAttribute &a : attrs)
        if (a.name() == localName)
            return a.value();
    return {};
}

} // namespace

std::optional<int> compareVersions(const QString &a, const QString &b)
{
    auto pa = versionParts(a);
    auto pb = versionParts(b);
    if (!pa || !pb)
        return std::nullopt;
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const int x = i < pa->size() ? pa->at(i) : 0;
        const int y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<QList<AppcastItem>> parse(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QList<AppcastItem> items;
    bool sawRss = false;
    bool inItem = false;
    AppcastItem current;
    bool haveEnclosure = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("rss"))
                sawRss = true;
            else if (reader.name() == QLatin1String("item")) {
                inItem = true;
                current = AppcastItem{};
                haveEnclosure = false;
            } else if (inItem && reader.name() == QLatin1String("enclosure") && !haveEnclosure) {
                haveEnclosure = true;
                const QXmlStreamAttributes attrs = reader.attributes();
                current.url = QUrl(attrs.value(QLatin1String("url")).toString(), QUrl::StrictMode);
                bool ok = false;
                current.length = attrs.value(QLatin1String("length")).toLongLong(&ok);
                if (!ok)
                    current.length = 0;
                current.version = attribute(attrs, QLatin1String("version")).toString().trimmed();
                current.signature = QByteArray::fromBase64(attribute(attrs, QLatin1String("edSignature")).toLatin1(),
                                                           QByteArray::AbortOnBase64DecodingErrors);
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item")) {
            inItem = false;
            if (haveEnclosure && !current.version.isEmpty() && current.url.isValid() && current.length > 0
                && current.signature.size() == 64)
                items << current;
        }
    }
    if (reader.hasError() || !sawRss)
        return std::nullopt;
    return items;
}

std::optional<AppcastItem> newestUpdate(const QList<AppcastItem> &items, const QString &currentVersion)
{
    std::optional<AppcastItem> best;
    for (const AppcastItem &item : items) {
        const auto vsCurrent = compareVersions(item.version, currentVersion);
        if (!vsCurrent || *vsCurrent <= 0)
            continue;
        if (!best || compareVersions(item.version, best->version).value_or(0) > 0)
            best = item;
    }
    return best;
}

} // namespace appcast
