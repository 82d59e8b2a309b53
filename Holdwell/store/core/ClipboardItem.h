#pragma once
// One clipboard history entry: what was copied (text, rich text, an image or a
// file), when, and from which application; and its JSON payload, the one form
// in which items are stored anywhere (the shared store, the local history
// file, older history files).
//
// A plain value, freely copied between threads. Image bytes live in memory
// (`imageData`, never persisted) or in a file of the images folder named by
// `imageFileName`; only a plain file name is ever looked up there.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class ClipboardContentType { Text, RichText, Image, FileURL };

namespace clipboardcontent {
// The stored names: "text", "richText", "image", "fileURL".
QString rawValue(ClipboardContentType type);
std::optional<ClipboardContentType> fromRawValue(const QString &raw);
} // namespace clipboardcontent

struct ClipboardItem {
    QUuid id;
    ClipboardContentType contentType = ClipboardContentType::Text;
    QDateTime timestamp;
    std::optional<QString> textContent;
    std::optional<QByteArray> imageData;
    std::optional<QString> imageFileName;
    std::optional<QString> fileURLString;
    // The application (or browser page) the copy came from.
    std::optional<QString> sourceApplication;

    // New items: a fresh id, the given time.
    static ClipboardItem text(const QString &text, const QDateTime &now,
                              const std::optional<QString> &sourceApplication = std::nullopt);
    // PNG bytes; the file name is the upper-case id followed by ".png".
    static ClipboardItem image(const QByteArray &png, const QDateTime &now,
                               const std::optional<QString> &sourceApplication = std::nullopt);
    static ClipboardItem file(const QUrl &url, const QDateTime &now,
                              const std::optional<QString> &sourceApplication = std::nullopt);

    // The 13 lower-case image extensions ("png", "jpg" … "raw").
    static const QList<QString> &imageExtensions();

    // The id as stored: upper-case, hyphenated, 36 characters.
    QString idString() const;
    // One line: the trimmed text (100 characters, then "..."), "📷 Image",
    // "📁 <file name>" or "📁 File".
    QString displayText() const;
    // What the history search compares (lower-cased by the search).
    QString searchText() const;
    bool isMedia() const;
    bool isImageFile() const;
    // The file item's URL when its string parses.
    std::optional<QUrl> fileURL() const;
    // Image items: the bytes in memory, else those of the stored file.
    std::optional<QByteArray> imageBytes() const;
    // The contents of the file `imageFileName` names in the images folder.
    std::optional<QByteArray> storedImageData() const;
    // True when the name is a plain file name (no folder, not "." or "..").
    static bool isPlainFileName(const QString &name);

    // The payload: ISO 8601 dates in whole seconds, "imageData" never written.
    QJsonObject toJson() const;
    QByteArray toPayload() const;
    // None when "id", "contentType" or "timestamp" is missing or malformed.
    static std::optional<ClipboardItem> fromJson(const QJsonObject &json);
    static std::optional<ClipboardItem> fromPayload(const QByteArray &payload);
    // A JSON array of payloads (a history file); none when it is not one,
    // or when one element does not decode.
    static std::optional<QList<ClipboardItem>> listFromJson(const QByteArray &json);
    static QByteArray listToJson(const QList<ClipboardItem> &items);

    // Equal content: same kind and same text, file URL string or image bytes
    // (read from the files when not in memory); id, time and source are not
    // compared.
    bool operator==(const ClipboardItem &other) const;
};
