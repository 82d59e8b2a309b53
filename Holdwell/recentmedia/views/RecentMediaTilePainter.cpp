#include "Holdwell/recentmedia/views/RecentMediaTilePainter.h"

#include "Holdwell/recentmedia/ShelfGeometry.h"

#include <QFileInfo>
#include <cmath>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace recentmediatile {

namespace {
constexpr double kCornerRadius = 14;

void drawPlaceholderSymbol(QPainter &p, const QRectF &tile, bool image)
{
    p.save();
    p.setPen(QPen(QColor(255, 255, 255, 128), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = tile.center();
    if (image) {
        const QRectF frame(c.x() - 12, c.y() - 9, 24, 18);
        p.drawRoundedRect(frame, 3, 3);
        QPainterPath hills;
        hills.moveTo(frame.left() + 3, frame.bottom() - 3);
        hills.lineTo(frame.left() + 10, frame.top() + 8);
        hills.lineTo(frame.left() + 15, frame.bottom() - 7);
        hills.lineTo(frame.left() + 18, frame.bottom() - 10);
        hills.lineTo(frame.right() - 3, frame.bottom() - 3);
        p.drawPath(hills);
        p.drawEllipse(QPointF(frame.right() - 6, frame.top() + 5), 1.8, 1.8);
    } else {
        QPainterPath page;
        page.moveTo(c.x() - 8, c.y() - 11);
        page.lineTo(c.x() + 3, c.y() - 11);
        page.lineTo(c.x() + 8, c.y() - 6);
        page.lineTo(c.x() + 8, c.y() + 11);
        page.lineTo(c.x() - 8, c.y() + 11);
        page.closeSubpath();
        p.drawPath(page);
    }
    p.restore();
}
} // namespace

QRectF dismissButtonRect(const QRectF &tile)
{
    return QRectF(tile.right() + 6 - 18, tile.top() - 6, 18, 18);
}

void paintProgress(QPainter &p, const QRectF &rect, double progress)
{
    p.save();
    const QRectF ring = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 64), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(ring);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    const double share = shelfgeometry::progressArc(progress);
    // From the top, clockwise.
    p.drawArc(ring, 90 * 16, -int(std::lround(share * 360 * 16)));
    p.restore();
}

void paint(QPainter &p, const QRectF &tile, const ClipboardItem &item, const Look &look)
{
    p.save();
    p.setOpacity(look.opacity);
    if (look.scale != 1) {
        // Entering tiles grow from their bottom edge.
        const QPointF anchor(tile.center().x(), tile.bottom());
        p.translate(anchor);
        p.scale(look.scale, look.scale);
        p.translate(-anchor);
    }
    QPainterPath shape;
    shape.addRoundedRect(tile, kCornerRadius, kCornerRadius);
    // Shadow.
    p.fillPath(shape.translated(0, 3), QColor(0, 0, 0, 40));
    p.save();
    p.setClipPath(shape);
    p.fillRect(tile, QColor(0, 0, 0, 184));
    const bool media = item.contentType == ClipboardContentType::Image
        || item.contentType == ClipboardContentType::FileURL;
    if (!look.preview.isNull()) {
        // Scaled to fill, cropped, centred.
        const QSizeF size = QSizeF(look.preview.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(tile.center().x() - size.width() / 2, tile.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, look.preview);
        if (item.contentType == ClipboardContentType::FileURL && !item.isImageFile()) {
            if (const std::optional<QUrl> url = item.fileURL()) {
                QFont font = p.font();
                font.setPixelSize(8);
                font.setWeight(QFont::DemiBold);
                p.setFont(font);
                const QFontMetricsF metrics(font);
                const QString name = metrics.elidedText(QFileInfo(url->path()).fileName(), Qt::ElideMiddle,
                                                        tile.width() - 8 - 12);
                const double height = metrics.height() + 6;
                const QRectF band(tile.left(), tile.bottom() - height, tile.width(), height);
                QLinearGradient fade(band.topLeft(), band.bottomLeft());
                fade.setColorAt(0, QColor(0, 0, 0, 0));
                fade.setColorAt(1, QColor(0, 0, 0, 184));
                p.fillRect(band, fade);
                p.setPen(Qt::white);
                p.drawText(band.adjusted(6, 3, -6, -3), Qt::AlignCenter, name);
            }
        }
    } else if (media) {
        drawPlaceholderSymbol(p, tile, item.contentType == ClipboardContentType::Image);
    }
    switch (look.saveState.kind) {
    case ClipboardSaveState::Kind::Uploading:
        p.fillRect(tile, QColor(0, 0, 0, 115));
        paintProgress(p, QRectF(tile.center().x() - 15, tile.center().y() - 15, 30, 30), look.saveState.progress);
        break;
    case ClipboardSaveState::Kind::Failed: {
        p.fillRect(tile, QColor(0, 0, 0, 102));
        const QPointF b(tile.center().x(), tile.bottom() - 6);
        QPainterPath triangle;
        triangle.moveTo(b.x(), b.y() - 20);
        triangle.lineTo(b.x() + 11, b.y());
        triangle.lineTo(b.x() - 11, b.y());
        triangle.closeSubpath();
        p.fillPath(triangle, QColor(255, 149, 0));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(b.x(), b.y() - 14), QPointF(b.x(), b.y() - 7));
        p.drawPoint(QPointF(b.x(), b.y() - 3.5));
        break;
    }
    case ClipboardSaveState::Kind::Saved: {
        p.fillRect(tile, QColor(0, 0, 0, 115));
        const QRectF circle(tile.center().x() - 14, tile.center().y() - 14, 28, 28);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(52, 199, 89));
        p.drawEllipse(circle);
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath check;
        check.moveTo(circle.center() + QPointF(-6, 0));
        check.lineTo(circle.center() + QPointF(-2, 4.5));
        check.lineTo(circle.center() + QPointF(6.5, -4.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(check);
        break;
    }
    case ClipboardSaveState::Kind::Idle:
        break;
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    if (look.active)
        p.setPen(QPen(QColor(255, 255, 255, 242), 2));
    else
        p.setPen(QPen(QColor(255, 255, 255, 41), 0.5));
    p.drawPath(shape);
    if (look.dismissButton) {
        const QRectF button = dismissButtonRect(tile);
        p.setPen(QPen(QColor(255, 255, 255, 64), 0.5));
        p.setBrush(QColor(0, 0, 0, 166));
        p.drawEllipse(button);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = button.center();
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
    }
    p.restore();
}

} // namespace recentmediatile
