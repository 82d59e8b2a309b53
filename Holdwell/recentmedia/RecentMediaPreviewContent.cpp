#include "Holdwell/recentmedia/RecentMediaPreviewContent.h"

#include "Holdwell/store/views/FilePreviews.h"

#include <QFileInfo>

QString RecentMediaPreviewContent::titleOf(const ClipboardItem &item)
{
    switch (item.contentType) {
    case ClipboardContentType::Image:
        return QStringLiteral("Image");
    case ClipboardContentType::FileURL:
        if (const std::optional<QUrl> url = item.fileURL(); url && !url->path().isEmpty())
            return QFileInfo(url->path()).fileName();
        return QStringLiteral("File");
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        break;
    }
    return QStringLiteral("Preview");
}

RecentMediaPreviewContent RecentMediaPreviewContent::unread(const ClipboardItem &item, const QImage &thumbnail)
{
    using shelfgeometry::PreviewContent;
    RecentMediaPreviewContent c;
    c.title = titleOf(item);
    if (!thumbnail.isNull()) {
        c.kind = item.contentType == ClipboardContentType::Image || item.isImageFile() ? PreviewContent::Image
                                                                                       : PreviewContent::Other;
        c.picture = thumbnail;
        return c;
    }
    if (item.contentType == ClipboardContentType::FileURL)
        if (const std::optional<QUrl> url = item.fileURL()) {
            c.path = url->path();
            return c;
        }
    c.kind = item.contentType == ClipboardContentType::Image ? PreviewContent::Image : PreviewContent::Other;
    c.message = item.contentType == ClipboardContentType::Image ? QStringLiteral("Image not available")
                                                                : QStringLiteral("Nothing to preview");
    return c;
}

RecentMediaPreviewContent RecentMediaPreviewContent::load(const ClipboardItem &item, const QImage &thumbnail)
{
    using shelfgeometry::PreviewContent;
    RecentMediaPreviewContent c;
    c.title = titleOf(item);
    const int pixels = kImageMaxSize * 2;
    switch (item.contentType) {
    case ClipboardContentType::Image: {
        c.kind = PreviewContent::Image;
        // The stored bytes, else the stored file; bytes that do not decode
        // give no picture (the file is then not tried).
        if (item.imageData)
            c.picture = QImage::fromData(*item.imageData);
        else if (const std::optional<QByteArray> stored = item.storedImageData())
            c.picture = QImage::fromData(*stored);
        if (c.picture.isNull())
            c.picture = thumbnail;
        if (c.picture.isNull())
            c.message = QStringLiteral("Image not available");
        else if (std::max(c.picture.width(), c.picture.height()) > pixels)
            c.picture = c.picture.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return c;
    }
    case ClipboardContentType::FileURL: {
        const std::optional<QUrl> url = item.fileURL();
        if (!url) {
            c.message = QStringLiteral("File not available");
            return c;
        }
        const QString path = url->toLocalFile();
        if (item.isImageFile()) {
            c.kind = PreviewContent::Image;
            c.picture = FilePreviews::imageFileThumbnail(path, pixels).value_or(thumbnail);
            if (c.picture.isNull())
                c.path = url->path();
            return c;
        }
        c.text = url->isLocalFile() ? FilePreviews::readFilePreviewText(path) : std::nullopt;
        if (c.text) {
            c.kind = PreviewContent::Text;
            return c;
        }
        c.picture = url->isLocalFile() ? FilePreviews::filePreviewImage(path, pixels).value_or(thumbnail) : thumbnail;
        if (c.picture.isNull())
            c.path = url->path();
        return c;
    }
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText:
        break;
    }
    c.message = QStringLiteral("Nothing to preview");
    return c;
}
