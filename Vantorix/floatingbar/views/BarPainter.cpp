#include "floatingbar/views/BarPainter.h"

#include "platform/KeyNames.h"

#include "floatingbar/BarPalette.h"
#include "floatingbar/views/BarSymbol.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QList>
#include <QPainterPath>
#include <QPaintDevice>
#include <QTransform>
#include <cmath>

namespace barpainter {

namespace {
QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(float(c.alphaF() * a));
    return c;
}

void softShadow(QPainter &p, const QPainterPath &shape, const QColor &color, double radius, QPointF offset)
{
    // A few widening strokes of falling opacity stand in for a blur.
    p.save();
    p.translate(offset);
    const int steps = 4;
    for (int i = steps; i >= 1; --i) {
        const double w = radius * i / steps;
        QColor c = color;
        c.setAlphaF(float(color.alphaF() / (steps + 1)));
        p.setPen(QPen(c, w * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    p.fillPath(shape, withAlpha(color, 0.5));
    p.restore();
}
} // namespace

QFont systemFont(double pointSize, QFont::Weight weight)
{
    QFont f;
    f.setPixelSize(int(std::lround(pointSize)));
    f.setWeight(weight);
    return f;
}

double textWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

namespace {

void drawCapsule(QPainter &p, const QRectF &r, const QColor &tint, bool highlighted)
{
    QPainterPath pill;
    pill.addRoundedRect(r, 13, 13);
    softShadow(p, pill, QColor::fromRgbF(0, 0, 0, 0.22f), 6, QPointF(0, 3));
    softShadow(p, pill, withAlpha(tint, 0.3), 8, QPointF(0, 2));
    p.fillPath(pill, barpalette::barBaseColor());
    p.fillPath(pill, withAlpha(tint, 0.16));
    p.fillPath(pill, QColor::fromRgbF(0.18f, 0.2f, 0.26f, 0.35f)); // the translucent material, dark
    QLinearGradient hair(r.topLeft(), r.bottomLeft());
    hair.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.34f));
    hair.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.05f));
    QPainterPath inner;
    inner.addRoundedRect(r.adjusted(0.375, 0.375, -0.375, -0.375), 12.6, 12.6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(hair), 0.75));
    p.drawPath(inner);
    p.setPen(QPen(withAlpha(tint, highlighted ? 0.9 : 0.42), highlighted ? 2 : 1));
    p.drawPath(pill);
}

// The capsule drawn once into an image and reused: its shadows are wide
// anti-aliased strokes, by far the dearest part of a bar frame. The image
// keeps the capsule's sub-pixel offset, so it lands on the same pixels as
// drawing it directly.
struct CapsuleKey {
    int width64 = 0; // the capsule's width in 1/64 pixel
    int fracX64 = 0, fracY64 = 0;
    QRgb tint = 0;
    bool highlighted = false;
    bool operator==(const CapsuleKey &) const = default;
};

constexpr int kCapsuleMargin = 14; // room for the shadows around the pill

const QImage &cachedCapsule(const CapsuleKey &key, const QRectF &local, const QColor &tint, bool highlighted)
{
    static QList<std::pair<CapsuleKey, QImage>> cache; // a few entries, most recent first
    for (int i = 0; i < cache.size(); ++i) {
        if (cache[i].first == key) {
            if (i > 0)
                cache.move(i, 0);
            return cache.first().second;
        }
    }
    QImage image(int(std::ceil(local.right())) + kCapsuleMargin, int(std::ceil(local.bottom())) + kCapsuleMargin,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        drawCapsule(ip, local, tint, highlighted);
    }
    cache.prepend({key, std::move(image)});
    while (cache.size() > 8)
        cache.removeLast();
    return cache.first().second;
}

} // namespace

QRectF paintCapsule(QPainter &p, QPointF centre, double contentWidth, const QColor &tint, bool highlighted)
{
    const double w = contentWidth + 22;
    const QRectF r(centre.x() - w / 2, centre.y() - 13, w, 26);
    const QTransform &t = p.transform();
    const bool pixelAligned = t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx())
        && t.dy() == std::floor(t.dy()) && p.device() && p.device()->devicePixelRatioF() == 1.0
        && p.compositionMode() == QPainter::CompositionMode_SourceOver && p.testRenderHint(QPainter::Antialiasing);
    if (!pixelAligned) {
        drawCapsule(p, r, tint, highlighted);
    } else {
        const double ox = std::floor(r.x()) - kCapsuleMargin, oy = std::floor(r.y()) - kCapsuleMargin;
        CapsuleKey key;
        key.width64 = int(std::lround(w * 64));
        key.fracX64 = int(std::lround((r.x() - ox) * 64));
        key.fracY64 = int(std::lround((r.y() - oy) * 64));
        key.tint = tint.rgba();
        key.highlighted = highlighted;
        const QRectF local(r.x() - ox, r.y() - oy, w, 26);
        p.drawImage(QPointF(ox, oy), cachedCapsule(key, local, tint, highlighted));
    }
    return QRectF(r.x() + 11, r.y(), contentWidth, 26);
}

QStringList defaultHoldKeys()
{
    static const QStringList keys{keynames::functionStandIn()};
    return keys;
}

double stateDotHaloRadius(double level)
{
    return 7 * (std::min(std::max(level, 0.0), 1.0) * 0.5 + 0.78);
}

void paintStateDot(QPainter &p, QPointF c, const QColor &color, double level)
{
    const double radius = stateDotHaloRadius(level);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.32));
    p.drawEllipse(c, radius, radius);
    p.setBrush(color);
    p.drawEllipse(c, 4, 4);
}

double meterWidth(int count)
{
    return count <= 0 ? 0 : count * 2.5 + (count - 1) * 2;
}

void paintMeter(QPainter &p, double left, double midY, const LevelMeter &meter, int count, qint64 atMs)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.92f));
    for (int i = 0; i < count; ++i) {
        const double h = meter.shownHeight(i, atMs);
        p.drawRoundedRect(QRectF(left + i * 4.5, midY - h / 2, 2.5, h), 1.25, 1.25);
    }
}

void paintActiveMeter(QPainter &p, double left, double midY, const LevelMeter &meter, qint64 atMs)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.9f));
    for (int i = 0; i < 12; ++i) {
        const double h = meter.shownHeight(i, atMs);
        p.drawRoundedRect(QRectF(left + i * 4.0, midY - h / 2, 2.5, h), 1, 1);
    }
}

void paintSpinner(QPainter &p, QPointF c, const QColor &color, double seconds)
{
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, 0.9));
    p.drawEllipse(c, 5, 5);
    const double turn = std::fmod(seconds / 0.9, 1.0) * 360.0;
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // Qt angles run counter-clockwise in sixteenths of a degree.
    p.drawArc(QRectF(c.x() - 6.5, c.y() - 6.5, 13, 13), int(-turn * 16), int(-0.7 * 360 * 16));
}

void paintWritingDots(QPainter &p, double left, double midY, double seconds)
{
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const double t = seconds - i * 0.18;
        double lit = 0; // 0 dim … 1 lit, easing back and forth every 0.55 s
        if (t > 0) {
            const double phase = std::fmod(t / 0.55, 2.0);
            const double x = phase <= 1 ? phase : 2 - phase;
            lit = x * x * (3 - 2 * x);
        }
        p.setBrush(QColor::fromRgbF(1, 1, 1, float(0.3 + 0.65 * lit)));
        p.drawEllipse(QPointF(left + 1.75 + i * 6.5, midY), 1.75, 1.75);
    }
}

void paintCheckmark(QPainter &p, QPointF c, double s, const QColor &color)
{
    QPainterPath path;
    path.moveTo(c.x() - s * 0.4, c.y());
    path.lineTo(c.x() - s * 0.1, c.y() + s * 0.3);
    path.lineTo(c.x() + s * 0.45, c.y() - s * 0.35);
    p.setPen(QPen(color, std::max(1.5, s * 0.16), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void paintXmark(QPainter &p, QPointF c, double s, const QColor &color)
{
    p.setPen(QPen(color, std::max(1.2, s * 0.15), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(c.x() - s / 2, c.y() - s / 2), QPointF(c.x() + s / 2, c.y() + s / 2));
    p.drawLine(QPointF(c.x() + s / 2, c.y() - s / 2), QPointF(c.x() - s / 2, c.y() + s / 2));
}

void paintChevron(QPainter &p, QPointF c, double s, const QColor &color)
{
    QPainterPath path;
    path.moveTo(c.x() - s * 0.25, c.y() - s * 0.5);
    path.lineTo(c.x() + s * 0.25, c.y());
    path.lineTo(c.x() - s * 0.25, c.y() + s * 0.5);
    p.setPen(QPen(color, std::max(1.2, s * 0.2), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

namespace {

void paintText(QPainter &p, double left, double midY, const QString &text, const QFont &font, const QColor &color)
{
    p.setFont(font);
    p.setPen(color);
    const QFontMetricsF fm(font);
    p.drawText(QPointF(left, midY + (fm.ascent() - fm.descent()) / 2), text);
}

double recordingRowWidth(const BarScene &s, bool demo)
{
    const std::optional<QString> label = demo ? std::nullopt
                                              : barcontent::modeLabel(s.recordingMode, s.translationTarget);
    double w = 14 + 8 + meterWidth(15);
    if (label)
        w += 8 + textWidth(*label, systemFont(12.5, QFont::DemiBold));
    return w;
}

const QString &writingText()
{
    static const QString text = QStringLiteral("Writing…");
    return text;
}

double writingRowWidth()
{
    return 14 + 8 + 16.5 + 8 + textWidth(writingText(), systemFont(12.5, QFont::Medium));
}

// The row of a resting prompt: its symbol, then its title.
double promptRowWidth(const QString &title)
{
    return 12 + 5 + textWidth(title, systemFont(12.5, QFont::Medium));
}

// The hover hint's row: "hold", then a keycap per key.
struct HoldHintRow {
    double width = 0;
    QList<double> caps;
};

HoldHintRow holdHintRow(const QStringList &keys)
{
    const QFont holdFont = systemFont(12.5, QFont::Medium);
    const QFont capFont = systemFont(10.5, QFont::Medium);
    HoldHintRow row;
    row.width = textWidth(QStringLiteral("hold"), holdFont) + 1;
    for (const QString &k : keys) {
        row.caps << std::max(20.0, textWidth(k, capFont) + 10);
        row.width += 5 + row.caps.last();
    }
    return row;
}

const QString &typedText()
{
    static const QString text = QStringLiteral("Typed");
    return text;
}

const QString &limitText()
{
    static const QString text = QStringLiteral("Free limit reached");
    return text;
}

const QString &upgradeText()
{
    static const QString text = QStringLiteral("Upgrade");
    return text;
}

double flashRowWidth(TakeFlash flash)
{
    const QFont font = systemFont(12.5, QFont::DemiBold);
    if (flash == TakeFlash::Typed)
        return 12 + 7 + textWidth(typedText(), font);
    return 9 + 7 + textWidth(limitText(), font) + 7 + 3 + textWidth(upgradeText(), font) + 2 + 6;
}

barcontent::RestingView restingViewOf(const BarScene &s)
{
    barcontent::RestingInputs resting;
    resting.isHovered = s.isHovered;
    resting.isSignedOut = s.isSignedOut;
    resting.missingAccess = s.missingAccess.has_value();
    resting.serviceUnreachable = s.isServiceUnreachable;
    return barcontent::restingView(resting);
}

barcontent::FirstStep firstStepOf(const BarScene &s)
{
    barcontent::FirstStep step;
    step.signIn = s.isSignedOut;
    if (s.missingAccess)
        step.access = *s.missingAccess;
    return step;
}

// The left end of the content row of a capsule of that content width centred at c.
double rowLeft(QPointF c, double contentWidth)
{
    return c.x() - (contentWidth + 22) / 2 + 11;
}

void paintRecording(QPainter &p, const SceneFrame &f, const BarScene &s, const LevelMeter &meter, qint64 meterMs,
                    bool demo)
{
    const QColor accent = f.tint;
    const std::optional<QString> label = demo ? std::nullopt
                                              : barcontent::modeLabel(s.recordingMode, s.translationTarget);
    const QFont font = systemFont(12.5, QFont::DemiBold);
    const QRectF row = paintFrame(p, f);
    const double mid = row.center().y();
    paintStateDot(p, QPointF(row.left() + 7, mid), accent, demo ? 0.5 : s.audioLevel);
    paintMeter(p, row.left() + 22, mid, meter, 15, meterMs);
    if (label)
        paintText(p, row.left() + 22 + meterWidth(15) + 8, mid, *label, font, accent);
}

void paintActiveMode(QPainter &p, const QRectF &bounds, const SceneFrame &f, const BarScene &s, double seconds,
                     const LevelMeter &meter, qint64 meterMs)
{
    // The flexible space stretches the row to the window's width.
    const QRectF row = paintFrame(p, f);
    const double mid = row.center().y();
    const double pulse = 1.0 + 0.3 * (0.5 - 0.5 * std::cos(M_PI * std::fmod(seconds / 0.8, 2.0)));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(barpalette::brandBlue(), 0.9));
    p.drawEllipse(QPointF(row.left() + 6, mid), 6 * pulse, 6 * pulse);
    paintActiveMeter(p, row.left() + 20, mid, meter, meterMs);
    double right = row.right();
    const QPointF stop = activeModeStopCentre(bounds);
    p.setBrush(withAlpha(barpalette::brandBlue(), 0.8));
    p.setPen(Qt::NoPen);
    p.drawEllipse(stop, kActiveModeStopRadius, kActiveModeStopRadius);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(stop.x() - 3, stop.y() - 3, 6, 6));
    right -= 18 + 8;
    if (s.activeRecordingTitle) {
        const QFont font = systemFont(11, QFont::Normal);
        const QString text = QFontMetricsF(font).elidedText(*s.activeRecordingTitle, Qt::ElideRight, 80);
        const double tw = textWidth(text, font);
        paintText(p, right - tw, mid, text, font, Qt::white);
    }
}

void paintWriting(QPainter &p, const SceneFrame &f, double seconds)
{
    const QColor tint = f.tint;
    const QFont font = systemFont(12.5, QFont::Medium);
    const QRectF row = paintFrame(p, f);
    const double mid = row.center().y();
    paintSpinner(p, QPointF(row.left() + 7, mid), tint, seconds);
    paintWritingDots(p, row.left() + 22, mid, seconds);
    paintText(p, row.left() + 22 + 16.5 + 8, mid, writingText(), font, QColor::fromRgbF(1, 1, 1, 0.85f));
}

void paintCommandExecuted(QPainter &p, const SceneFrame &f, const BarScene &s, double seconds)
{
    // Pops in from 30 % while fading in, then the glow breathes.
    const double t = std::min(seconds / 0.4, 1.0);
    const double pop = 1 - std::exp(-6 * t) * std::cos(7 * t);
    const double scale = 0.3 + 0.7 * pop;
    p.save();
    p.setOpacity(p.opacity() * std::min(1.0, t * 1.5));
    const QRectF row = paintFrame(p, f);
    const QPointF ic = row.center();
    const double glow = 6 * (0.5 - 0.5 * std::cos(M_PI * std::fmod(seconds / 1.2, 2.0)));
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(s.commandColor, 0.25));
    p.drawEllipse(ic, 6 + glow * 0.5, 6 + glow * 0.5);
    barsymbol::paint(p, ic, s.commandIcon, s.commandColor, kSymbolSize, 6, scale);
    p.restore();
}

void paintIdle(QPainter &p, const SceneFrame &f, const BarScene &s)
{
    const barcontent::RestingView view = restingViewOf(s);
    if (view == barcontent::RestingView::ServiceUnreachable) {
        // The whole title, an amber dot with a bar across it before it.
        const QFont font = systemFont(12.5, QFont::Medium);
        const QString title = barcontent::serviceUnreachableTitle();
        const QRectF row = paintFrame(p, f);
        const double mid = row.center().y();
        p.setPen(Qt::NoPen);
        p.setBrush(barpalette::pillAmber());
        p.drawEllipse(QPointF(row.left() + 6, mid), 6, 6);
        p.setPen(QPen(barpalette::barBaseColor().darker(), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(row.left() + 3, mid), QPointF(row.left() + 9, mid));
        paintText(p, row.left() + 17, mid, title, font, QColor::fromRgbF(1, 1, 1, 0.95f));
        return;
    }
    if (view == barcontent::RestingView::FirstStep) {
        const barcontent::FirstStep step = firstStepOf(s);
        const QFont font = systemFont(12.5, QFont::Medium);
        const QString title = barcontent::firstStepTitle(step);
        const QRectF row = paintFrame(p, f);
        const double mid = row.center().y();
        const QColor sym = barcontent::firstStepSymbolColor(step);
        p.setPen(Qt::NoPen);
        p.setBrush(sym);
        p.drawEllipse(QPointF(row.left() + 6, mid), 6, 6);
        p.setPen(QPen(barpalette::barBaseColor().darker(), 1.6, Qt::SolidLine, Qt::RoundCap));
        if (step.signIn) {
            p.setBrush(barpalette::barBaseColor().darker());
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(row.left() + 6, mid - 1.6), 2, 2);
            p.drawPie(QRectF(row.left() + 2.5, mid + 1, 7, 6), 0, 180 * 16);
        } else {
            p.drawLine(QPointF(row.left() + 6, mid - 3), QPointF(row.left() + 6, mid + 0.8));
            p.drawPoint(QPointF(row.left() + 6, mid + 3));
        }
        paintText(p, row.left() + 17, mid, title, font, QColor::fromRgbF(1, 1, 1, 0.95f));
        return;
    }
    if (view == barcontent::RestingView::HoldHint) {
        const QFont holdFont = systemFont(12.5, QFont::Medium);
        const QFont capFont = systemFont(10.5, QFont::Medium);
        const HoldHintRow hint = holdHintRow(s.holdKeys);
        const QRectF row = paintFrame(p, f);
        const double mid = row.center().y();
        paintText(p, row.left(), mid, QStringLiteral("hold"), holdFont, QColor::fromRgbF(1, 1, 1, 0.9f));
        double x = row.left() + textWidth(QStringLiteral("hold"), holdFont) + 1 + 5;
        for (int i = 0; i < s.holdKeys.size(); ++i) {
            const QRectF cap(x, mid - 8, hint.caps[i], 16);
            p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.25f), 0.5));
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.12f));
            p.drawRoundedRect(cap, 5, 5);
            p.setFont(capFont);
            p.setPen(Qt::white);
            p.drawText(cap, Qt::AlignCenter, s.holdKeys[i]);
            x += hint.caps[i] + 5;
        }
        return;
    }
    // The resting handle.
    paintFrame(p, f);
}

void paintFlash(QPainter &p, const SceneFrame &f, TakeFlash flash)
{
    const QFont font = systemFont(12.5, QFont::DemiBold);
    const QRectF row = paintFrame(p, f);
    const double mid = row.center().y();
    if (flash == TakeFlash::Typed) {
        paintCheckmark(p, QPointF(row.left() + 6, mid), 10, Qt::white);
        paintText(p, row.left() + 19, mid, typedText(), font, Qt::white);
        return;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(barpalette::chatAmber());
    p.drawEllipse(QPointF(row.left() + 4.5, mid), 4.5, 4.5);
    double x = row.left() + 16;
    paintText(p, x, mid, limitText(), font, Qt::white);
    x += textWidth(limitText(), font) + 7 + 3;
    paintText(p, x, mid, upgradeText(), font, barpalette::chatAmber());
    x += textWidth(upgradeText(), font) + 2;
    paintChevron(p, QPointF(x + 3, mid), 7, barpalette::chatAmber());
}

} // namespace

SceneFrame sceneFrame(const QRectF &bounds, const BarScene &s)
{
    SceneFrame f;
    f.kind = SceneFrame::Kind::Capsule;
    f.centre = bounds.center();
    // The rows that stretch to the window's width.
    const double stretched = bounds.width() - 28 - 22;
    const bool chat = s.recordingMode == RecordingMode::ChatCompletion;
    switch (s.mode) {
    case BarDisplayMode::StandAside:
        f.kind = SceneFrame::Kind::None;
        return f;
    case BarDisplayMode::Recording:
        f.contentWidth = recordingRowWidth(s, false);
        f.tint = barcontent::recordingAccent(s.recordingMode, s.translationTarget.has_value());
        f.highlighted = chat;
        return f;
    case BarDisplayMode::Demo:
        f.contentWidth = recordingRowWidth(s, true);
        f.tint = barpalette::brandBlue();
        return f;
    case BarDisplayMode::ActiveRecordingMode:
        f.contentWidth = stretched;
        f.tint = barpalette::brandBlue();
        f.highlighted = true;
        return f;
    case BarDisplayMode::Working:
        f.contentWidth = writingRowWidth();
        f.tint = barcontent::transcribingTint(s.recordingMode, s.translationTarget.has_value());
        f.highlighted = chat;
        return f;
    case BarDisplayMode::CommandExecuted:
        f.contentWidth = 22;
        f.tint = s.commandColor;
        return f;
    case BarDisplayMode::FlashTyped:
    case BarDisplayMode::FlashLimitReached: {
        const TakeFlash flash = s.mode == BarDisplayMode::FlashTyped ? TakeFlash::Typed : TakeFlash::LimitReached;
        f.contentWidth = flashRowWidth(flash);
        f.tint = barcontent::flashTint(flash, s.recordingMode);
        return f;
    }
    case BarDisplayMode::SignIn:
    case BarDisplayMode::AllowAccess:
    case BarDisplayMode::Idle:
        switch (restingViewOf(s)) {
        case barcontent::RestingView::ServiceUnreachable:
            f.contentWidth = promptRowWidth(barcontent::serviceUnreachableTitle());
            f.tint = barpalette::pillAmber();
            return f;
        case barcontent::RestingView::FirstStep: {
            const barcontent::FirstStep step = firstStepOf(s);
            f.contentWidth = promptRowWidth(barcontent::firstStepTitle(step));
            f.tint = barcontent::firstStepTint(step);
            f.highlighted = s.isHovered;
            return f;
        }
        case barcontent::RestingView::HoldHint:
            f.contentWidth = holdHintRow(s.holdKeys).width;
            f.tint = barcontent::hintTint(s.recordingMode);
            return f;
        case barcontent::RestingView::Handle:
            f.kind = SceneFrame::Kind::Handle;
            return f;
        }
        return f;
    case BarDisplayMode::WebCommand:
        f.contentWidth = stretched;
        f.tint = s.commandColor.isValid() ? s.commandColor : barpalette::brandBlue();
        return f;
    }
    return f;
}

QRectF paintFrame(QPainter &p, const SceneFrame &f)
{
    switch (f.kind) {
    case SceneFrame::Kind::None:
        return {};
    case SceneFrame::Kind::Capsule:
        return paintCapsule(p, f.centre, f.contentWidth, f.tint, f.highlighted);
    case SceneFrame::Kind::Handle: {
        const QRectF handle(f.centre.x() - 20, f.centre.y() - 2.5, 40, 5);
        QPainterPath shape;
        shape.addRoundedRect(handle, 2.5, 2.5);
        softShadow(p, shape, QColor::fromRgbF(0, 0, 0, 0.25f), 3, QPointF(0, 1));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.35f), 0.5));
        p.setBrush(QColor::fromRgbF(0.12f, 0.13f, 0.16f, 0.6f));
        p.drawRoundedRect(handle, 2.5, 2.5);
        return handle;
    }
    }
    return {};
}

void paintOutline(QPainter &p, const SceneFrame &frame)
{
    p.setRenderHint(QPainter::Antialiasing);
    paintFrame(p, frame);
}

QPointF activeModeStopCentre(const QRectF &bounds)
{
    // The row stretches to the window less the capsule's insets and margins.
    const double w = bounds.width() - 28 - 22;
    return QPointF(bounds.center().x() + w / 2 - kActiveModeStopRadius, bounds.center().y());
}

QRectF liveArea(const QRectF &bounds, const BarScene &s)
{
    const QPointF c = bounds.center();
    switch (s.mode) {
    case BarDisplayMode::Recording:
    case BarDisplayMode::Demo: {
        // The dot grows to 9 points around its centre, 7 in from the row's start.
        const double left = rowLeft(c, recordingRowWidth(s, s.mode == BarDisplayMode::Demo));
        return QRectF(left - 4, c.y() - 13, 22 + meterWidth(15) + 6, 26);
    }
    case BarDisplayMode::ActiveRecordingMode: {
        const double left = rowLeft(c, bounds.width() - 28 - 22);
        return QRectF(left - 4, c.y() - 13, 20 + 12 * 4.0 + 6, 26);
    }
    case BarDisplayMode::Working: {
        const double left = rowLeft(c, writingRowWidth());
        return QRectF(left - 4, c.y() - 13, 22 + 16.5 + 6, 26);
    }
    default:
        return {};
    }
}

void paintScene(QPainter &p, const QRectF &bounds, const BarScene &s, double seconds, const LevelMeter &meter,
                const LevelMeter &activeMeter, qint64 meterMs)
{
    p.setRenderHint(QPainter::Antialiasing);
    const SceneFrame frame = sceneFrame(bounds, s);
    switch (s.mode) {
    case BarDisplayMode::StandAside:
        return;
    case BarDisplayMode::Recording:
        paintRecording(p, frame, s, meter, meterMs, false);
        return;
    case BarDisplayMode::Demo:
        paintRecording(p, frame, s, meter, meterMs, true);
        return;
    case BarDisplayMode::ActiveRecordingMode:
        paintActiveMode(p, bounds, frame, s, seconds, activeMeter, meterMs);
        return;
    case BarDisplayMode::Working:
        paintWriting(p, frame, seconds);
        return;
    case BarDisplayMode::CommandExecuted:
        paintCommandExecuted(p, frame, s, seconds);
        return;
    case BarDisplayMode::FlashTyped:
        paintFlash(p, frame, TakeFlash::Typed);
        return;
    case BarDisplayMode::FlashLimitReached:
        paintFlash(p, frame, TakeFlash::LimitReached);
        return;
    case BarDisplayMode::SignIn:
    case BarDisplayMode::AllowAccess:
    case BarDisplayMode::Idle:
        paintIdle(p, frame, s);
        return;
    case BarDisplayMode::WebCommand: {
        // The field itself is a child widget of the bar; the capsule spans the window.
        const QColor tint = frame.tint;
        const QRectF row = paintFrame(p, frame);
        const double mid = row.center().y();
        barsymbol::paint(p, QPointF(row.left() + kSymbolSize / 2, mid), s.webCommandIcon, tint, kSymbolSize, 5);
        p.setPen(Qt::NoPen);
        const bool canSend = !s.webCommandInput.trimmed().isEmpty();
        p.setBrush(canSend ? tint : QColor::fromRgbF(0.6f, 0.6f, 0.65f, 0.4f));
        p.drawEllipse(QPointF(row.right() - 16 - 8 - 7.5, mid), 7.5, 7.5);
        paintChevron(p, QPointF(row.right() - 16 - 8 - 7.5, mid), 6, Qt::white);
        p.setBrush(QColor::fromRgbF(0.6f, 0.6f, 0.65f, 0.15f));
        p.drawEllipse(QPointF(row.right() - 8, mid), 8, 8);
        paintXmark(p, QPointF(row.right() - 8, mid), 5, QColor::fromRgbF(0.8f, 0.8f, 0.85f, 0.8f));
        return;
    }
    }
}

} // namespace barpainter
