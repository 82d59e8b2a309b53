#include "Holdwell/store/core/ClipboardItem.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>

namespace {

const int kDisplayTextLength = 100;

QString isoDate(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

// The internet date-time form in whole seconds, "Z" or an offset.
std::optional<QDateTime> parsedIsoDate(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toUTC();
}

std::optional<QString> optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QString firstCharacters(const QString &text, int count, bool *cut)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (++seen == count) {
            *cut = finder.position() < text.size();
            return text.left(finder.position());
        }
    }
    *cut = false;
    return text;
}

QString fileName(const QUrl &url)
{
    return QFileInfo(QDir::cleanPath(url.path())).fileName();
}

std::optional<QUrl> parsedUrl(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || text->isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QString clipboardcontent::rawValue(ClipboardContentType type)
{
    switch (type) {
    case ClipboardContentType::Text:
        return QStringLiteral("text");
    case ClipboardContentType::RichText:
        return QStringLiteral("richText");
    case ClipboardContentType::Image:
        return QStringLiteral("image");
    case ClipboardContentType::FileURL:
        return QStringLiteral("fileURL");
    }
    return QString();
}

std::optional<ClipboardContentType> clipboardcontent::fromRawValue(const QString &raw)
{
    for (ClipboardContentType t : {ClipboardContentType::Text, ClipboardContentType::RichText,
                                   ClipboardContentType::Image, ClipboardContentType::FileURL})
        if (rawValue(t) == raw)
            return t;
    return std::nullopt;
}

ClipboardItem ClipboardItem::text(const QString &text, const QDateTime &now,
                                  const std::optional<QString> &sourceApplication)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.timestamp = now;
    item.textContent = text;
    item.sourceApplication = sourceApplication;
    return item;
}

ClipboardItem ClipboardItem::image(const QByteArray &png, const QDateTime &now,
                                   const std::optional<QString> &sourceApplication)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.contentType = ClipboardContentType::Image;
    item.timestamp = now;
    item.imageData = png;
    item.imageFileName = item.idString() + QStringLiteral(".png");
    item.sourceApplication = sourceApplication;
    return item;
}

ClipboardItem ClipboardItem::file(const QUrl &url, const QDateTime &now,
                                  const std::optional<QString> &sourceApplication)
{
    ClipboardItem item;
    item.id = QUuid::createUuid();
    item.contentType = ClipboardContentType::FileURL;
    item.timestamp = now;
    item.fileURLString = url.toString(QUrl::FullyEncoded);
    item.sourceApplication = sourceApplication;
    return item;
}

const QList<QString> &ClipboardItem::imageExtensions()
{
    static const QList<QString> extensions{"png",  "jpg",  "jpeg", "gif", "bmp", "tiff", "tif",
                                           "webp", "heic", "heif", "svg", "ico", "raw"};
    return extensions;
}

QString ClipboardItem::idString() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString ClipboardItem::displayText() const
{
    switch (contentType) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText: {
        const QString trimmed = textContent.value_or(QString()).trimmed();
        bool cut = false;
        const QString head = firstCharacters(trimmed, kDisplayTextLength, &cut);
        return cut ? head + QStringLiteral("...") : head;
    }
    case ClipboardContentType::Image:
        return QStringLiteral("\U0001F4F7 Image");
    case ClipboardContentType::FileURL:
        if (const auto url = parsedUrl(fileURLString))
            return QStringLiteral("\U0001F4C1 ") + fileName(*url);
        return QStringLiteral("\U0001F4C1 File");
    }
    return QString();
}

QString ClipboardItem::searchText() const
{
    switch (contentType) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        return textContent.value_or(QString());
    case ClipboardContentType::Image:
        return QStringLiteral("image img picture photo screenshot");
    case ClipboardContentType::FileURL: {
        QString text = fileURLString.value_or(QString());
        if (imageExtensions().contains(QFileInfo(text).suffix().toLower()))
            text += QStringLiteral(" image img picture photo");
        return text;
    }
    }
    return QString();
}

bool ClipboardItem::isMedia() const
{
    return contentType == ClipboardContentType::Image || contentType == ClipboardContentType::FileURL;
}

bool ClipboardItem::isImageFile() const
{
    const auto url = fileURL();
    return url && imageExtensions().contains(QFileInfo(url->path()).suffix().toLower());
}

std::optional<QUrl> ClipboardItem::fileURL() const
{
    if (contentType != ClipboardContentType::FileURL)
        return std::nullopt;
    return parsedUrl(fileURLString);
}

std::optional<QByteArray> ClipboardItem::imageBytes() const
{
    if (contentType != ClipboardContentType::Image)
        return std::nullopt;
    if (imageData)
        return imageData;
    return storedImageData();
}

bool ClipboardItem::isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

std::optional<QByteArray> ClipboardItem::storedImageData() const
{
    // Another process writes these names: a path is never followed.
    if (!imageFileName || !isPlainFileName(*imageFileName))
        return std::nullopt;
    return regularfile::read(HoldwellConfig::imagesDirectory() + QLatin1Char('/') + *imageFileName, 256 * 1024 * 1024)
        .bytes;
}

QJsonObject ClipboardItem::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), idString());
    json.insert(QStringLiteral("contentType"), clipboardcontent::rawValue(contentType));
    json.insert(QStringLiteral("timestamp"), isoDate(timestamp));
    if (textContent)
        json.insert(QStringLiteral("textContent"), *textContent);
    if (imageFileName)
        json.insert(QStringLiteral("imageFileName"), *imageFileName);
    if (fileURLString)
        json.insert(QStringLiteral("fileURLString"), *fileURLString);
    if (sourceApplication)
        json.insert(QStringLiteral("sourceApplication"), *sourceApplication);
    return json;
}

QByteArray ClipboardItem::toPayload() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

std::optional<ClipboardItem> ClipboardItem::fromJson(const QJsonObject &json)
{
    const auto idText = optionalText(json, "id");
    const auto type = optionalText(json, "contentType");
    const auto time = optionalText(json, "timestamp");
    if (!idText || !type || !time || idText->size() != 36)
        return std::nullopt;
    ClipboardItem item;
    item.id = QUuid::fromString(*idText);
    const auto kind = clipboardcontent::fromRawValue(*type);
    const auto when = parsedIsoDate(*time);
    if (item.id.isNull() || !kind || !when)
        return std::nullopt;
    item.contentType = *kind;
    item.timestamp = *when;
    item.textContent = optionalText(json, "textContent");
    if (const auto data = optionalText(json, "imageData")) {
        auto decoded = QByteArray::fromBase64Encoding(data->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        item.imageData = *decoded;
    }
    item.imageFileName = optionalText(json, "imageFileName");
    item.fileURLString = optionalText(json, "fileURLString");
    item.sourceApplication = optionalText(json, "sourceApplication");
    return item;
}

std::optional<ClipboardItem> ClipboardItem::fromPayload(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return fromJson(doc.object());
}

std::optional<QList<ClipboardItem>> ClipboardItem::listFromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<ClipboardItem> items;
    for (const QJsonValue &value : doc.array()) {
        if (!value.isObject())
            return std::nullopt;
        auto item = fromJson(value.toObject());
        if (!item)
            return std::nullopt;
        items << std::move(*item);
    }
    return items;
}

QByteArray ClipboardItem::listToJson(const QList<ClipboardItem> &items)
{
    QJsonArray array;
    for (const ClipboardItem &item : items)
        array.append(item.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

bool ClipboardItem::operator==(const ClipboardItem &other) const
{
    if (contentType != other.contentType)
        return false;
    switch (contentType) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        return textContent == other.textContent;
    case ClipboardContentType::FileURL:
        return fileURLString == other.fileURLString;
    case ClipboardContentType::Image:
        return imageBytes() == other.imageBytes();
    }
    return false;
}
