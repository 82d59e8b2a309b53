#include "floatingbar/views/IslandPainter.h"

#include "floatingbar/BarContent.h"
#include "floatingbar/BarPalette.h"
#include "floatingbar/views/BarPainter.h"

#include <QFontMetricsF>
#include <cmath>

namespace islandpainter {

QPainterPath islandShape(const QRectF &r, double t, double b)
{
    QPainterPath path;
    const double minX = r.left(), maxX = r.right(), minY = r.top(), maxY = r.bottom();
    path.moveTo(minX, minY);
    path.quadTo(QPointF(minX + t, minY), QPointF(minX + t, minY + t));
    path.lineTo(minX + t, maxY - b);
    path.quadTo(QPointF(minX + t, maxY), QPointF(minX + t + b, maxY));
    path.lineTo(maxX - t - b, maxY);
    path.quadTo(QPointF(maxX - t, maxY), QPointF(maxX - t, maxY - b));
    path.lineTo(maxX - t, minY + t);
    path.quadTo(QPointF(maxX - t, minY), QPointF(maxX, minY));
    path.closeSubpath();
    return path;
}

QPainterPath freeCardShape(const QRectF &rect)
{
    const double r = std::min(rect.height() / 2, 16.0);
    QPainterPath path;
    path.addRoundedRect(rect.adjusted(6, 0, -6, 0), r, r);
    return path;
}

IslandSizes sizes(std::optional<double> notchWidth, std::optional<double> notchHeight, NotchIslandPhase phase)
{
    IslandSizes s;
    s.notchWidth = notchWidth.value_or(185);
    s.notchHeight = notchHeight.value_or(32);
    switch (phase) {
    case NotchIslandPhase::Listening:
    case NotchIslandPhase::Writing:
        s.wing = 50;
        break;
    case NotchIslandPhase::Typed:
        s.wing = 26;
        break;
    case NotchIslandPhase::LimitReached:
        s.wing = 104;
        break;
    }
    s.edgeInset = phase == NotchIslandPhase::Typed ? 7 : 10;
    s.openWidth = s.notchWidth + 2 * s.wing + 12;
    s.closedWidth = s.notchWidth + 12;
    s.glowMaxWidth = s.notchWidth + 76;
    return s;
}

QColor accent(RecordingMode mode, bool translated)
{
    return barcontent::recordingAccent(mode, translated);
}

QString elapsedText(qint64 seconds)
{
    const qint64 s = std::max<qint64>(0, seconds);
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

namespace {
void text(QPainter &p, double x, double midY, const QString &t, const QFont &f, const QColor &c)
{
    p.setFont(f);
    p.setPen(c);
    const QFontMetricsF fm(f);
    p.drawText(QPointF(x, midY + (fm.ascent() - fm.descent()) / 2), t);
}
} // namespace

void paint(QPainter &p, double panelWidth, const IslandScene &s, const LevelMeter &meter)
{
    p.setRenderHint(QPainter::Antialiasing);
    const IslandSizes &z = s.size;
    const double cx = panelWidth / 2;
    const double H = z.notchHeight;
    const double bodyWidth = z.closedWidth + (z.openWidth - z.closedWidth) * s.openness;
    const QColor acc = accent(s.recordingMode, s.translationTarget.has_value());

    // The glow under the island while the key is held.
    const bool glowVisible = s.openness >= 0.999 && s.phase == NotchIslandPhase::Listening && !s.keyReleased;
    if (glowVisible) {
        double f = s.level ? *s.level : LevelMeter::simulatedLevel(s.referenceSeconds);
        f = std::clamp(f, 0.0, 1.0);
        const double w = 44 + (z.glowMaxWidth - 44) * f;
        const QRectF bar(cx - w / 2, H + 2 - 1.5 + 1.5, w, 3);
        for (int i = 3; i >= 1; --i) {
            QColor c = acc;
            c.setAlphaF(0.18f / i);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(bar.adjusted(-2.5 * i, -2.5 * i, 2.5 * i, 2.5 * i), 1.5 + 2.5 * i, 1.5 + 2.5 * i);
        }
        p.setBrush(acc);
        p.drawRoundedRect(bar, 1.5, 1.5);
    }

    const QRectF body(cx - bodyWidth / 2, 0, bodyWidth, H);
    const QPainterPath shape = islandShape(body, 6, 11);
    p.fillPath(shape, Qt::black);
    if (s.openness <= 0.001)
        return;

    p.save();
    p.setClipPath(shape);
    p.setOpacity(s.openness);
    const double open = z.openWidth;
    const double leftSlot = cx - open / 2 + 6 + z.edgeInset;
    const double rightSlotEnd = cx + open / 2 - 6 - z.edgeInset;
    const double mid = H / 2;
    const QFont label = barpainter::systemFont(12.5, QFont::DemiBold);
    switch (s.phase) {
    case NotchIslandPhase::Listening:
    case NotchIslandPhase::Writing: {
        p.save();
        if (s.phase == NotchIslandPhase::Writing)
            p.setOpacity(p.opacity() * 0.45);
        barpainter::paintMeter(p, leftSlot, mid, meter, 5, s.meterMs);
        p.restore();
        if (s.phase == NotchIslandPhase::Writing) {
            barpainter::paintWritingDots(p, rightSlotEnd - 16.5, mid, s.writingSeconds);
        } else if (const auto tag = barcontent::modeLabel(s.recordingMode, s.translationTarget)) {
            text(p, rightSlotEnd - barpainter::textWidth(*tag, label), mid, *tag, label, acc);
        } else {
            QFont mono = label;
            mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            const QString t = elapsedText(s.elapsedSeconds);
            text(p, rightSlotEnd - barpainter::textWidth(t, mono), mid, t, mono, QColor::fromRgbF(1, 1, 1, 0.85f));
        }
        break;
    }
    case NotchIslandPhase::Typed:
        barpainter::paintCheckmark(p, QPointF(rightSlotEnd - 7, mid), 11, Qt::white);
        break;
    case NotchIslandPhase::LimitReached: {
        p.setPen(Qt::NoPen);
        p.setBrush(barpalette::chatAmber());
        p.drawEllipse(QPointF(leftSlot + 4.5, mid), 4.5, 4.5);
        text(p, leftSlot + 16, mid, QStringLiteral("Free limit"), label, Qt::white);
        const double uw = barpainter::textWidth(QStringLiteral("Upgrade"), label) + 2 + 6;
        text(p, rightSlotEnd - uw, mid, QStringLiteral("Upgrade"), label, barpalette::chatAmber());
        barpainter::paintChevron(p, QPointF(rightSlotEnd - 3, mid), 7, barpalette::chatAmber());
        break;
    }
    }
    p.restore();
}

} // namespace islandpainter
