#include "Holdwell/recentmedia/views/DragSourceBridge.h"

#include "Holdwell/recentmedia/RecentMediaDragFiles.h"
#include "Holdwell/recentmedia/RecentMediaLogging.h"
#include "Holdwell/recentmedia/ShelfGeometry.h"

#include <QBuffer>
#include <QDrag>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

void DragSourceBridge::attach(QWidget *view, const QRectF &rect)
{
    m_view = view;
    m_rect = rect;
}

std::unique_ptr<QMimeData> DragSourceBridge::mimeData(const ClipboardItem &item)
{
    auto data = std::make_unique<QMimeData>();
    if (item.contentType == ClipboardContentType::FileURL) {
        const std::optional<QUrl> url = item.fileURL();
        if (!url || !url->isLocalFile() || !QFileInfo::exists(url->toLocalFile()))
            return nullptr;
        data->setUrls({*url});
        data->setText(QFileInfo(url->toLocalFile()).fileName());
        return data;
    }
    if (item.contentType != ClipboardContentType::Image)
        return nullptr;
    const std::optional<QByteArray> bytes = item.imageBytes();
    if (!bytes || bytes->isEmpty())
        return nullptr;
    // Stored images are PNG; anything else is converted.
    QByteArray png = *bytes;
    if (!png.startsWith("\x89PNG")) {
        const QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            return nullptr;
        png.clear();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QString error;
    const std::optional<QString> path = recentmediadrag::writeImage(item, png, &error);
    if (!path) {
        qCWarning(lcRecentMedia).noquote() << "[DragSourceBridge]" << error;
        return nullptr;
    }
    data->setData(QStringLiteral("image/png"), png);
    data->setUrls({QUrl::fromLocalFile(*path)});
    data->setText(QFileInfo(*path).fileName());
    return data;
}

bool DragSourceBridge::beginDrag(const ClipboardItem &item, const QImage &preview, double tileSize, QPointF press)
{
    if (!m_view)
        return false;
    std::unique_ptr<QMimeData> data = mimeData(item);
    if (!data)
        return false;
    QImage picture = preview;
    if (picture.isNull() && item.contentType == ClipboardContentType::Image) {
        // The stored bytes only; a blank picture when they do not decode.
        if (const std::optional<QByteArray> bytes = item.imageData)
            picture = QImage::fromData(*bytes);
        else if (const std::optional<QByteArray> stored = item.storedImageData())
            picture = QImage::fromData(*stored);
    }
    if (picture.isNull()) {
        picture = QImage(QSize(int(tileSize), int(tileSize)), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    const QRectF frame = shelfgeometry::dragImageFrame(QSizeF(picture.size()), m_rect);
    QPixmap pixmap = QPixmap::fromImage(
        picture.scaled(frame.size().toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    auto *drag = new QDrag(m_view);
    drag->setMimeData(data.release());
    drag->setPixmap(pixmap);
    drag->setHotSpot((press - frame.topLeft()).toPoint());
    // The desktop's drag runs until the drop.
    const Qt::DropAction action = drag->exec(Qt::CopyAction);
    QPointer<DragSourceBridge> self(this);
    QTimer::singleShot(0, this, [self, action] {
        if (!self)
            return;
        Q_EMIT self->dragEnded();
        if (self && action != Qt::IgnoreAction)
            Q_EMIT self->dragSucceeded();
    });
    return true;
}

#include "moc_DragSourceBridge.cpp"
