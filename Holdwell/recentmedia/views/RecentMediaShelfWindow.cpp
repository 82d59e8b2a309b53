#include "Holdwell/recentmedia/views/RecentMediaShelfWindow.h"

#include "Holdwell/recentmedia/ShelfGeometry.h"
#include "Holdwell/recentmedia/views/RecentMediaTilePainter.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/views/FilePreviews.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {
// The shelf's spring (a response of 0.32 s, damping 0.9) as a curve of 0 to 1.
double shelfSpring(double t)
{
    const double omega = 2 * M_PI / 0.32;
    const double zeta = 0.9;
    const double wd = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * t) * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
}
constexpr int kShelfSpringMs = 450;
constexpr int kOffsetSpringMs = 300;

QImage shelfThumbnail(const ClipboardItem &item, int pixels)
{
    if (item.contentType == ClipboardContentType::Image) {
        const std::optional<QByteArray> bytes = item.imageBytes();
        if (!bytes)
            return {};
        QImage image = QImage::fromData(*bytes);
        if (image.isNull())
            return {};
        if (std::max(image.width(), image.height()) > pixels)
            image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    if (item.contentType == ClipboardContentType::FileURL)
        if (const std::optional<QUrl> url = item.fileURL(); url && url->isLocalFile())
            return FilePreviews::filePreviewImage(url->toLocalFile(), pixels).value_or(QImage());
    return {};
}
} // namespace

RecentMediaShelfWindow::RecentMediaShelfWindow(Services s, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_hub(s.hub), m_scheduler(s.scheduler), m_screens(s.screens), m_surfaces(s.surfaces)
{
    setWindowTitle(QStringLiteral("Recent media"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility);
    setMouseTracking(true);
    resize(int(shelfgeometry::kColumnWidth), int(shelfgeometry::kColumnWidth));
    connect(&m_bridge, &DragSourceBridge::dragEnded, this, [this] {
        m_pressed = -1;
        if (RecentMediaTileModel *t = m_tiles.value(m_dragTile))
            t->dragOutEnded(false);
    });
    connect(&m_bridge, &DragSourceBridge::dragSucceeded, this, [this] {
        // The drop was accepted: the dragged tile leaves.
        if (RecentMediaTileModel *t = m_tiles.value(m_dragTile))
            t->dragOutEnded(true);
        m_dragTile = {};
    });
}

RecentMediaShelfWindow::~RecentMediaShelfWindow() = default;

QRectF RecentMediaShelfWindow::frame() const
{
    return m_screens.space().fromWindowSystem(QRectF(geometry()));
}

void RecentMediaShelfWindow::setFrame(const QRectF &frame)
{
    setGeometry(m_screens.space().toWindowSystem(frame).toRect());
}

void RecentMediaShelfWindow::orderFront()
{
    show();
    raise();
    if (m_surfaces)
        m_surfaces->setOnAllDesktops(winId());
}

void RecentMediaShelfWindow::orderOut()
{
    hide();
    m_paintedOnce = false;
}

void RecentMediaShelfWindow::setItems(const QList<ClipboardItem> &items, bool animate, std::function<void()> done)
{
    QSet<QUuid> ids;
    for (const ClipboardItem &item : items)
        ids.insert(item.id);
    // Tiles that left go with their state.
    for (auto it = m_tiles.begin(); it != m_tiles.end();) {
        if (!ids.contains(it.key())) {
            it.value()->deleteLater();
            m_thumbnails.remove(it.key());
            m_shownOffsets.remove(it.key());
            it = m_tiles.erase(it);
        } else {
            ++it;
        }
    }
    m_entering.clear();
    for (const ClipboardItem &item : items) {
        if (m_tiles.contains(item.id))
            continue;
        auto *tile = new RecentMediaTileModel(item, m_hub, m_scheduler, this);
        const QUuid id = item.id;
        connect(tile, &RecentMediaTileModel::changed, this, [this] {
            animateOffsets();
            update();
        });
        connect(tile, &RecentMediaTileModel::dismissed, this, [this, id] { Q_EMIT dismissRequested(id); });
        connect(tile, &RecentMediaTileModel::closingPanels, this, [this, id] { Q_EMIT closePanelsFor(id); });
        // The menu opens once the click has been handled, outside the
        // shelf's own mouse event.
        connect(tile, &RecentMediaTileModel::menuToggled, this, [this, tile] {
            const ClipboardItem item = tile->item();
            QTimer::singleShot(0, this, [this, item] { Q_EMIT tileClicked(item); });
        });
        m_tiles.insert(id, tile);
        m_entering.insert(id);
        loadThumbnail(item);
    }
    m_items = items;
    m_pressed = -1;
    if (m_enter) {
        m_enter->stop();
        m_enter->deleteLater();
        m_enter = nullptr;
    }
    if (m_enterDone) {
        // A newer list replaces the one still settling.
        auto previous = std::move(m_enterDone);
        m_enterDone = nullptr;
        previous();
    }
    if (!animate || m_entering.isEmpty()) {
        m_enterProgress = 1;
        m_entering.clear();
        update();
        if (!animate) {
            if (done)
                done();
            return;
        }
    }
    m_enterDone = std::move(done);
    m_enterProgress = 0;
    m_enter = new QVariantAnimation(this);
    m_enter->setStartValue(0.0);
    m_enter->setEndValue(1.0);
    m_enter->setDuration(kShelfSpringMs);
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_enterProgress = shelfSpring(v.toDouble() * kShelfSpringMs / 1000.0);
        update();
    });
    connect(m_enter, &QVariantAnimation::finished, this, [this] {
        m_enterProgress = 1;
        m_entering.clear();
        update();
        if (m_enterDone) {
            auto done = std::move(m_enterDone);
            m_enterDone = nullptr;
            done();
        }
    });
    m_enter->start();
}

void RecentMediaShelfWindow::setActiveIDs(const QSet<QUuid> &ids)
{
    if (ids == m_active)
        return;
    m_active = ids;
    update();
}

void RecentMediaShelfWindow::swipe(const MediaTileSwipeUpdate &update)
{
    if (RecentMediaTileModel *t = m_tiles.value(update.id))
        t->swipe(update);
}

QRectF RecentMediaShelfWindow::tileRect(int index) const
{
    const int n = int(m_items.size());
    // From the bottom edge: the last item sits 14 above it.
    const double bottom = height() - shelfgeometry::kPadding
        - (n - 1 - index) * (shelfgeometry::kTileSize + shelfgeometry::kTileGap);
    return QRectF(shelfgeometry::kPadding, bottom - shelfgeometry::kTileSize, shelfgeometry::kTileSize,
                  shelfgeometry::kTileSize);
}

int RecentMediaShelfWindow::tileAt(QPointF point) const
{
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF r = tileRect(i);
        if (r.contains(point) || recentmediatile::dismissButtonRect(r).contains(point))
            return i;
    }
    return -1;
}

void RecentMediaShelfWindow::loadThumbnail(const ClipboardItem &item)
{
    if (m_thumbnails.contains(item.id) || m_loading.contains(item.id) || !item.isMedia())
        return;
    m_loading.insert(item.id);
    const qreal ratio = screen() ? screen()->devicePixelRatio() : 2.0;
    const int pixels = int(shelfgeometry::kTileSize * 2 * ratio);
    QPointer<RecentMediaShelfWindow> self(this);
    const QUuid id = item.id;
    // On the previews' own readers: a file that never answers holds up
    // neither the program's other work nor its end; the tile keeps its
    // placeholder meanwhile and is not asked for again.
    auto future = QtConcurrent::run(&FilePreviews::readers(), [item, pixels] { return shelfThumbnail(item, pixels); });
    future.then(this, [self, id](const QImage &image) {
        if (!self)
            return;
        self->m_loading.remove(id);
        if (!self->m_tiles.contains(id) || image.isNull())
            return;
        self->m_thumbnails.insert(id, image);
        self->update();
    });
}

void RecentMediaShelfWindow::animateOffsets()
{
    bool moving = false;
    for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
        const double target = it.value()->dragOffset();
        const double shown = m_shownOffsets.value(it.key(), 0);
        if (!it.value()->offsetAnimated())
            m_shownOffsets.insert(it.key(), target);
        else if (shown != target)
            moving = true;
    }
    if (!moving || (m_offsets && m_offsets->state() == QAbstractAnimation::Running))
        return;
    if (!m_offsets) {
        m_offsets = new QVariantAnimation(this);
        m_offsets->setStartValue(0.0);
        m_offsets->setEndValue(1.0);
        m_offsets->setDuration(kOffsetSpringMs);
        m_offsets->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_offsets, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            const double t = v.toDouble();
            for (auto it = m_tiles.cbegin(); it != m_tiles.cend(); ++it) {
                const double target = it.value()->dragOffset();
                const double shown = m_shownOffsets.value(it.key(), 0);
                m_shownOffsets.insert(it.key(), shown + (target - shown) * t);
            }
            update();
        });
    }
    m_offsets->start();
}

void RecentMediaShelfWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int i = 0; i < m_items.size(); ++i) {
        const ClipboardItem &item = m_items.at(i);
        const RecentMediaTileModel *tile = m_tiles.value(item.id);
        if (!tile)
            continue;
        recentmediatile::Look look;
        look.preview = m_thumbnails.value(item.id);
        look.saveState = tile->saveState();
        look.active = m_active.contains(item.id);
        look.dismissButton = tile->showsDismissButton();
        const double offset = m_shownOffsets.value(item.id, tile->dragOffset());
        look.opacity = shelfgeometry::tileOpacity(offset);
        if (m_entering.contains(item.id)) {
            look.scale = 0.85 + 0.15 * m_enterProgress;
            look.opacity *= std::clamp(m_enterProgress, 0.0, 1.0);
        }
        recentmediatile::paint(p, tileRect(i).translated(offset, 0), item, look);
    }
    if (!m_paintedOnce) {
        m_paintedOnce = true;
        Q_EMIT painted();
    }
}

void RecentMediaShelfWindow::updateHover(QPointF point)
{
    const int over = tileAt(point);
    for (int i = 0; i < m_items.size(); ++i)
        if (RecentMediaTileModel *t = m_tiles.value(m_items.at(i).id))
            t->setHovered(i == over);
}

void RecentMediaShelfWindow::mousePressEvent(QMouseEvent *event)
{
    m_pressed = tileAt(event->position());
    m_pressAt = event->globalPosition();
    m_pressLocal = event->position();
    m_dragged = false;
    m_pressOnDismiss = false;
    if (m_pressed < 0)
        return;
    const QRectF tile = tileRect(m_pressed);
    RecentMediaTileModel *t = m_tiles.value(m_items.at(m_pressed).id);
    m_pressOnDismiss = t && t->showsDismissButton()
        && recentmediatile::dismissButtonRect(tile).contains(event->position());
    if (!tile.contains(event->position()) && !m_pressOnDismiss)
        m_pressed = -1;
}

void RecentMediaShelfWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_pressed < 0 || m_pressOnDismiss) {
        updateHover(event->position());
        return;
    }
    const ClipboardItem item = m_items.at(m_pressed);
    RecentMediaTileModel *t = m_tiles.value(item.id);
    if (!t)
        return;
    const QPointF d = event->globalPosition() - m_pressAt;
    if (std::abs(d.x()) > RecentMediaTileModel::kDragThreshold
        || std::abs(d.y()) > RecentMediaTileModel::kDragThreshold)
        m_dragged = true;
    if (t->dragChanged(d.x(), d.y()) == RecentMediaTileModel::DragStep::StartDragOut) {
        m_bridge.attach(this, tileRect(m_pressed));
        m_dragTile = item.id;
        if (!m_bridge.beginDrag(item, m_thumbnails.value(item.id), shelfgeometry::kTileSize, m_pressLocal)) {
            m_dragTile = {};
            t->dragOutFailed();
        }
    }
}

void RecentMediaShelfWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || m_pressed >= m_items.size()) {
        m_pressed = -1;
        return;
    }
    const ClipboardItem item = m_items.at(m_pressed);
    RecentMediaTileModel *t = m_tiles.value(item.id);
    m_pressed = -1;
    if (!t)
        return;
    const QPointF d = event->globalPosition() - m_pressAt;
    if (m_pressOnDismiss) {
        if (recentmediatile::dismissButtonRect(tileRect(int(m_items.indexOf(item)))).contains(event->position()))
            t->dismiss();
        return;
    }
    if (m_dragged) {
        if (t->gestureMode() == RecentMediaTileModel::GestureMode::Swiping)
            t->dragReleased(d.x());
        return;
    }
    if (event->button() == Qt::RightButton)
        Q_EMIT previewToggled(item, m_thumbnails.value(item.id));
    else if (event->button() == Qt::LeftButton)
        t->click();
}

void RecentMediaShelfWindow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    for (RecentMediaTileModel *t : std::as_const(m_tiles))
        t->setHovered(false);
}

#include "moc_RecentMediaShelfWindow.cpp"
