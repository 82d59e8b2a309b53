#include "Holdwell/store/views/FilePreviews.h"

#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/RegularFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUrl>

namespace {

// Only a regular file is read, and never in a way that waits: a copied
// path may name a FIFO or a device.
std::optional<QByteArray> readHead(const QString &path, qint64 bytes)
{
    return regularfile::readHead(path, bytes).bytes;
}

std::optional<QImage> decodedPicture(const QByteArray &bytes, int maxPixelSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && maxPixelSize > 0)
        reader.setScaledSize(full.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (std::max(image.width(), image.height()) > maxPixelSize && maxPixelSize > 0)
        image = image.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The five bytes Windows-1252 leaves undefined make the decoding fail.
std::optional<QString> windows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar b = uchar(c);
        if (b >= 0x80 && b < 0xA0) {
            if (!high[b - 0x80])
                return std::nullopt;
            text += QChar(high[b - 0x80]);
        } else {
            text += QChar(b);
        }
    }
    return text;
}

} // namespace

const QStringList &FilePreviews::textFileExtensions()
{
    static const QStringList extensions{"ts",   "tsx",  "js",   "jsx",     "mjs",  "cjs",    "swift",    "py",  "rb",
                                        "go",   "rs",   "java", "kt",      "kts",  "cs",     "cpp",      "c",   "h",
                                        "hpp",  "m",    "mm",   "json",    "yaml", "yml",    "toml",     "xml", "html",
                                        "htm",  "css",  "scss", "sass",    "less", "md",     "markdown", "txt", "sql",
                                        "sh",   "bash", "zsh",  "graphql", "vue",  "svelte", "php",      "pl",  "r",
                                        "dart", "lua",  "ex",   "exs",     "tf",   "env",    "ini",      "cfg", "conf"};
    return extensions;
}

std::optional<QString> FilePreviews::decodedText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // UTF-16 only with its byte order mark: any even run of bytes decodes
    // as UTF-16, which would turn every Windows-1252 file into noise.
    if (bytes.size() % 2 == 0 && (bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff"))) {
        QStringDecoder utf16(QStringDecoder::Utf16, QStringDecoder::Flag::Stateless);
        text = utf16.decode(bytes);
        if (!utf16.hasError())
            return text;
    }
    return windows1252(bytes);
}

std::optional<QString> FilePreviews::readFilePreviewText(const QString &path)
{
    const auto head = readHead(path, kPreviewTextBytes);
    if (!head)
        return std::nullopt;
    auto text = decodedText(*head);
    if (!text || text->isEmpty())
        return std::nullopt;
    if (head->size() == kPreviewTextBytes)
        *text += QStringLiteral("\n\n\u2026");
    return text;
}

bool FilePreviews::looksLikeTextFile(const QString &path)
{
    QFile file;
    if (!regularfile::open(file, path, kSniffedFileBytes))
        return false;
    const QByteArray head = file.read(512);
    if (file.error() != QFileDevice::NoError || head.isEmpty())
        return false;
    for (const char c : head) {
        const uchar b = uchar(c);
        if (!(b == 9 || b == 10 || b == 13 || (b >= 32 && b <= 126)))
            return false;
    }
    return true;
}

std::optional<QImage> FilePreviews::imageFileThumbnail(const QString &path, int maxPixelSize)
{
    const auto bytes = regularfile::read(path, kPictureFileBytes).bytes;
    if (!bytes)
        return std::nullopt;
    return decodedPicture(*bytes, maxPixelSize);
}

std::optional<QImage> FilePreviews::renderTextPreview(const QString &path, int size)
{
    const auto head = readHead(path, kRenderedBytes);
    if (!head || size <= 0)
        return std::nullopt;
    const auto text = decodedText(*head);
    if (!text)
        return std::nullopt;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor::fromRgbF(0.965f, 0.969f, 0.976f, 1.0f));
    QPainter painter(&image);
    if (!painter.isActive())
        return std::nullopt;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(std::max(size / 12.5, 5.0));
    painter.setFont(font);
    painter.setPen(QColor::fromRgbF(0.14f, 0.16f, 0.21f, 1.0f));
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x0B\\x0C\\x{0085}\\x{2028}\\x{2029}]"));
    const QStringList lines = text->split(breaks).mid(0, kRenderedLines);
    const QFontMetricsF metrics(font);
    const qreal step = metrics.lineSpacing() + 0.5;
    qreal y = metrics.ascent();
    painter.setClipRect(image.rect());
    for (const QString &line : lines) {
        if (y - metrics.ascent() > size)
            break;
        painter.drawText(QPointF(0, y), line);
        y += step;
    }
    painter.end();
    return image;
}

std::optional<QImage> FilePreviews::cachedThumbnail(const QString &path)
{
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + ".png";
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const char *size : {"x-large", "large", "normal"}) {
        const auto bytes = regularfile::read(cache + QStringLiteral("/thumbnails/") + QLatin1String(size)
                                                 + QLatin1Char('/') + name,
                                             kThumbnailFileBytes)
                               .bytes;
        if (!bytes)
            continue;
        const QImage image = QImage::fromData(*bytes);
        if (!image.isNull())
            return image;
    }
    return std::nullopt;
}

std::optional<QImage> FilePreviews::filePreviewImage(const QString &path, int pixelSize)
{
    if (!regularfile::isRegular(path))
        return std::nullopt;
    const QFileInfo info(path);
    const QString extension = info.suffix().toLower();
    if (ClipboardItem::imageExtensions().contains(extension))
        return imageFileThumbnail(path, pixelSize);
    if (textFileExtensions().contains(extension) || looksLikeTextFile(path))
        if (auto rendered = renderTextPreview(path, pixelSize))
            return rendered;
    return cachedThumbnail(path);
}

QThreadPool &FilePreviews::readers()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool; // never deleted: its destructor would wait for a stuck read
        made->setMaxThreadCount(4);
        made->setExpiryTimeout(10000);
        return made;
    }();
    return *pool;
}
