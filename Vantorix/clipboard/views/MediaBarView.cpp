#include "clipboard/views/MediaBarView.h"

#include "Holdwell/store/core/HoldwellConfig.h"
#include "Holdwell/store/views/FilePreviews.h"

#include <QBuffer>
#include <QDrag>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

namespace {
constexpr int kMediaBarSideMargin = 16;
constexpr int kMediaBarRowMargin = 12;
constexpr int kMediaBarBottomSpace = 8;
} // namespace

namespace {
MediaBarModel::Sources mediaBarWithDrag(MediaBarModel::Sources sources, std::function<bool(const ClipboardItem &)> drag)
{
    if (!sources.beginDrag)
        sources.beginDrag = std::move(drag);
    return sources;
}
} // namespace

MediaBarView::MediaBarView(MediaBarModel::Sources sources, int screenWidth, QWidget *parent)
    : QWidget(parent),
      m_model(new MediaBarModel(
          mediaBarWithDrag(std::move(sources), [this](const ClipboardItem &item) { return dragOut(item); }), this)),
      m_screenWidth(screenWidth)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_model, &MediaBarModel::changed, this, [this] {
        updateWidth();
        update();
    });
    updateWidth();
}

void MediaBarView::updateWidth()
{
    const int count = int(m_model->mediaItems().size());
    const int content = 2 * kMediaBarSideMargin + count * kSlotWidth + std::max(0, count - 1) * kSpacing;
    setFixedSize(std::min(content, std::max(0, m_screenWidth - 40)), kHeight);
}

QRect MediaBarView::slotRect(int index) const
{
    const int top = kHeight - kMediaBarBottomSpace - kMediaBarRowMargin - kSlotHeight;
    return QRect(kMediaBarSideMargin + index * (kSlotWidth + kSpacing), top, kSlotWidth, kSlotHeight);
}

int MediaBarView::tileAt(QPoint position) const
{
    for (int i = 0; i < m_model->mediaItems().size(); ++i)
        if (slotRect(i).contains(position))
            return i;
    return -1;
}

// A picture decoded at most 200 px on a side, off the GUI thread; the tile
// shows its placeholder until the picture is back.
QImage MediaBarView::thumbnail(const ClipboardItem &item)
{
    if (m_thumbnails.contains(item.id))
        return m_thumbnails.value(item.id);
    m_thumbnails.insert(item.id, QImage());
    std::optional<QString> file;
    std::optional<QByteArray> bytes;
    if (item.contentType == ClipboardContentType::Image) {
        if (item.imageData)
            bytes = item.imageData;
        else if (item.imageFileName && ClipboardItem::isPlainFileName(*item.imageFileName))
            file = HoldwellConfig::imagesDirectory() + QLatin1Char('/') + *item.imageFileName;
    } else if (item.isImageFile()) {
        if (const std::optional<QUrl> url = item.fileURL())
            file = url->toLocalFile();
    }
    if (!file && !bytes)
        return {};
    QPointer<MediaBarView> self(this);
    const QUuid id = item.id;
    QThreadPool::globalInstance()->start([self, id, file, bytes] {
        constexpr int kSide = 200;
        std::optional<QImage> image;
        if (file) {
            image = FilePreviews::imageFileThumbnail(*file, kSide);
        } else {
            QBuffer buffer;
            buffer.setData(*bytes);
            QImageReader reader(&buffer);
            reader.setAutoTransform(true);
            const QSize size = reader.size();
            if (size.isValid())
                reader.setScaledSize(size.scaled(kSide, kSide, Qt::KeepAspectRatio).boundedTo(size));
            const QImage read = reader.read();
            if (!read.isNull())
                image = read;
        }
        if (!image)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, id, picture = *image] {
                if (!self)
                    return;
                self->m_thumbnails.insert(id, picture);
                self->update();
            },
            Qt::QueuedConnection);
    });
    return {};
}

bool MediaBarView::dragOut(const ClipboardItem &item)
{
    auto *data = new QMimeData;
    if (item.contentType == ClipboardContentType::FileURL) {
        const std::optional<QUrl> url = item.fileURL();
        if (!url) {
            delete data;
            return false;
        }
        data->setUrls({*url});
    } else {
        const QImage image = QImage::fromData(item.imageBytes().value_or(QByteArray()));
        if (image.isNull()) {
            delete data;
            return false;
        }
        data->setImageData(image);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const QImage picture = thumbnail(item);
    if (!picture.isNull())
        drag->setPixmap(QPixmap::fromImage(picture.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // The desktop's drag runs until the drop; the press is over then.
    drag->exec(Qt::CopyAction);
    m_pressed = -1;
    m_model->dragEnded();
    return true;
}

void MediaBarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(0, kHeight - kMediaBarBottomSpace - 2 * kMediaBarRowMargin - kSlotHeight, width(),
                              kSlotHeight + 2 * kMediaBarRowMargin)
                           .adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    p.setPen(QPen(QColor(255, 255, 255, 38), 1));
    p.setBrush(fill);
    p.drawRoundedRect(bar, 16, 16);
    const QList<ClipboardItem> items = m_model->mediaItems();
    for (int i = 0; i < items.size(); ++i) {
        const double size = m_model->tileSize(i);
        const QRect slot = slotRect(i);
        const QRectF tile(slot.center().x() - size / 2, slot.bottom() - size, size, size);
        QPainterPath clip;
        clip.addRoundedRect(tile, size * 0.2, size * 0.2);
        p.save();
        p.setClipPath(clip);
        p.fillRect(tile, QColor(128, 128, 128, 16));
        const QImage image = thumbnail(items[i]);
        if (!image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(tile.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        } else if (items[i].contentType == ClipboardContentType::FileURL) {
            // A folded page in orange for a file without a picture.
            const QRectF page = tile.adjusted(size * 0.3, size * 0.25, -size * 0.3, -size * 0.25);
            p.setPen(QPen(QColor(255, 149, 0), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(page, 3, 3);
        } else {
            p.fillRect(tile, QColor(128, 128, 128, 26));
        }
        p.restore();
        const bool highlighted = m_model->highlighted() == i;
        p.setPen(highlighted ? QPen(palette().color(QPalette::Highlight), 2) : QPen(QColor(255, 255, 255, 38), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), size * 0.2, size * 0.2);
    }
}

void MediaBarView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed >= 0) {
        m_model->pressMoved(m_pressed, event->position() - m_pressAt);
        return;
    }
    const int tile = tileAt(event->position().toPoint());
    if (tile == m_hovered)
        return;
    if (m_hovered >= 0)
        m_model->pointerLeft(m_hovered);
    m_hovered = tile;
    if (tile >= 0)
        m_model->pointerEntered(tile);
}

void MediaBarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = tileAt(event->position().toPoint());
    m_pressAt = event->position();
}

void MediaBarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_pressed < 0)
        return;
    const int pressed = m_pressed;
    m_pressed = -1;
    m_model->pressEnded(pressed, event->position() - m_pressAt);
}

void MediaBarView::leaveEvent(QEvent *)
{
    if (m_hovered >= 0)
        m_model->pointerLeft(m_hovered);
    m_hovered = -1;
}

void MediaBarView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        m_model->left();
        break;
    case Qt::Key_Right:
        m_model->right();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_model->activate();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

#include "moc_MediaBarView.cpp"
