#include "clipboard/views/MediaBarView.h"

#include "clipboard/ClipboardDragData.h"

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
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMediaBarSideMargin = 16;
constexpr int kMediaBarRowMargin = 12;
constexpr int kMediaBarBottomSpace = 8;
constexpr int kMediaBarFrameMs = 16;
constexpr double kMediaBarLongestStep = 1.0 / 30;
} // namespace

namespace {
// A soft shadow 3 down: black at 0.3 spread over 8 for the highlighted tile,
// at 0.15 over 4 for the others, laid as rings that fade outwards.
void paintTileShadow(QPainter &p, const QRectF &tile, double radius, bool highlighted)
{
    const int spread = highlighted ? 8 : 4;
    const double opacity = highlighted ? 0.3 : 0.15;
    p.save();
    p.setPen(Qt::NoPen);
    // Only around the tile: its own fill is translucent.
    QPainterPath around;
    around.addRect(tile.adjusted(-spread - 4, -spread - 4, spread + 4, spread + 7));
    QPainterPath body;
    body.addRoundedRect(tile, radius, radius);
    p.setClipPath(around.subtracted(body), Qt::IntersectClip);
    const QRectF base = tile.translated(0, 3);
    for (int ring = spread; ring >= 1; --ring) {
        const double share = 1.0 - double(ring) / (spread + 1);
        p.setBrush(QColor(0, 0, 0, int(255 * opacity * share * 2 / spread)));
        const QRectF r = base.adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0);
        p.drawRoundedRect(r, radius + ring / 2.0, radius + ring / 2.0);
    }
    p.restore();
}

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
    m_frame.setInterval(kMediaBarFrameMs);
    connect(&m_frame, &QTimer::timeout, this, &MediaBarView::stepAnimations);
    connect(m_model, &MediaBarModel::changed, this, &MediaBarView::followModel);
    followModel();
}

// New tiles appear at their size; a list of other items puts every tile at
// rest at once (the highlight is gone without animation); otherwise the
// tiles spring to their new sizes.
void MediaBarView::followModel()
{
    const QList<ClipboardItem> items = m_model->mediaItems();
    QList<QUuid> ids;
    for (const ClipboardItem &item : items)
        ids << item.id;
    const bool newList = ids != m_ids;
    QHash<QUuid, SpringMotion> sizes;
    for (int i = 0; i < items.size(); ++i) {
        SpringMotion motion = m_sizes.value(ids[i], SpringMotion(m_model->tileSize(i)));
        if (newList)
            motion.jumpTo(m_model->tileSize(i));
        else
            motion.setTarget(m_model->tileSize(i));
        sizes.insert(ids[i], motion);
    }
    m_sizes = sizes;
    m_ids = ids;
    updateWidth();
    if (m_offset.target() > maxScrollOffset() || m_offset.value() > maxScrollOffset())
        m_offset.jumpTo(maxScrollOffset());
    animate();
    update();
}

int MediaBarView::contentWidth() const
{
    const int count = int(m_model->mediaItems().size());
    return 2 * kMediaBarSideMargin + count * kSlotWidth + std::max(0, count - 1) * kSpacing;
}

int MediaBarView::barWidth() const
{
    return std::min(contentWidth(), std::max(0, m_screenWidth - 40));
}

double MediaBarView::maxScrollOffset() const
{
    return std::max(0, contentWidth() - barRect().width());
}

double MediaBarView::shownTileSize(int index) const
{
    if (index < 0 || index >= m_ids.size())
        return 0;
    return m_sizes.value(m_ids[index]).value();
}

void MediaBarView::scrollToCentre(int index)
{
    const double centre = kMediaBarSideMargin + index * (kSlotWidth + kSpacing) + kSlotWidth / 2.0;
    m_offset.setTarget(std::clamp(centre - barRect().width() / 2.0, 0.0, maxScrollOffset()));
    animate();
}

void MediaBarView::animate()
{
    bool moving = !m_offset.isSettled();
    for (const SpringMotion &motion : std::as_const(m_sizes))
        moving = moving || !motion.isSettled();
    if (moving && !m_frame.isActive()) {
        m_sinceFrame.start();
        m_frame.start();
    } else if (!moving) {
        m_frame.stop();
    }
}

void MediaBarView::stepAnimations()
{
    const double seconds = std::min(kMediaBarLongestStep, m_sinceFrame.restart() / 1000.0);
    m_offset.advance(seconds);
    for (SpringMotion &motion : m_sizes)
        motion.advance(seconds);
    animate();
    update();
}

// At least as wide as the bar; a wider window (the screen's width) holds it
// in its middle.
void MediaBarView::updateWidth()
{
    setFixedHeight(kHeight);
    setMinimumWidth(barWidth());
    if (!parentWidget())
        resize(barWidth(), kHeight);
    updateGeometry();
}

QSize MediaBarView::sizeHint() const
{
    return {barWidth(), kHeight};
}

QRect MediaBarView::barRect() const
{
    const int height = kSlotHeight + 2 * kMediaBarRowMargin;
    const int w = std::min(barWidth(), width());
    return QRect((width() - w) / 2, kHeight - kMediaBarBottomSpace - height, w, height);
}

QRect MediaBarView::slotRect(int index) const
{
    const int top = kHeight - kMediaBarBottomSpace - kMediaBarRowMargin - kSlotHeight;
    const int left = barRect().left() + kMediaBarSideMargin + index * (kSlotWidth + kSpacing)
        - int(std::lround(m_offset.value()));
    return QRect(left, top, kSlotWidth, kSlotHeight);
}

int MediaBarView::tileAt(QPoint position) const
{
    if (!barRect().contains(position))
        return -1; // a tile scrolled out of the bar, or the window beside it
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
    FilePreviews::readers().start([self, id, file, bytes] {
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
    QMimeData *data = clipboarddrag::mimeData(item, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    if (!data)
        return false;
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
    const QRectF bar = QRectF(barRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    p.setPen(QPen(QColor(255, 255, 255, 38), 1));
    p.setBrush(fill);
    p.drawRoundedRect(bar, 16, 16);
    QPainterPath inside;
    inside.addRoundedRect(bar, 16, 16);
    p.setClipPath(inside);
    const QList<ClipboardItem> items = m_model->mediaItems();
    for (int i = 0; i < items.size(); ++i) {
        const double size = shownTileSize(i);
        const QRect slot = slotRect(i);
        if (slot.right() < bar.left() || slot.left() > bar.right())
            continue;
        const QRectF tile(slot.center().x() - size / 2, slot.bottom() - size, size, size);
        const bool highlighted = m_model->highlighted() == i;
        paintTileShadow(p, tile, size * 0.2, highlighted);
        QPainterPath clip;
        clip.addRoundedRect(tile, size * 0.2, size * 0.2);
        p.save();
        p.setClipPath(clip, Qt::IntersectClip);
        p.fillRect(tile, QColor(128, 128, 128, 16));
        const QImage image = thumbnail(items[i]);
        if (!image.isNull()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatio);
            p.drawImage(QRectF(tile.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        } else if (items[i].contentType == ClipboardContentType::FileURL) {
            // The file's kind in orange, 0.4 of the tile.
            const double side = size * 0.4;
            panelglyph::paint(p, QRectF(tile.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                              MediaBarModel::fileSymbol(items[i]), QColor(255, 149, 0), std::max(1.0, side / 12));
        } else {
            p.fillRect(tile, QColor(128, 128, 128, 26));
        }
        p.restore();
        p.setPen(highlighted ? QPen(palette().color(QPalette::Highlight), 2) : QPen(QColor(255, 255, 255, 38), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(1, 1, -1, -1), size * 0.2, size * 0.2);
    }
}

void MediaBarView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_backgroundPress && (event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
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
    // A press beside the tiles is the window's: a drag there moves the bar.
    m_backgroundPress = m_pressed < 0;
    if (m_backgroundPress)
        event->ignore();
}

void MediaBarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_backgroundPress) {
        m_backgroundPress = false;
        event->ignore();
        return;
    }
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
        if (m_model->highlighted())
            scrollToCentre(*m_model->highlighted());
        break;
    case Qt::Key_Right:
        m_model->right();
        if (m_model->highlighted())
            scrollToCentre(*m_model->highlighted());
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

// The wheel, either way round, scrolls the row at once.
void MediaBarView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    const QPoint degrees = event->angleDelta();
    double step = 0;
    if (!pixels.isNull())
        step = std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y();
    else
        step = (std::abs(degrees.x()) > std::abs(degrees.y()) ? degrees.x() : degrees.y()) / 120.0 * 48;
    m_offset.jumpTo(std::clamp(m_offset.value() - step, 0.0, maxScrollOffset()));
    event->accept();
    update();
}

#include "moc_MediaBarView.cpp"
