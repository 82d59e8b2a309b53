#include "floatingbar/views/NotificationCardWindow.h"

#include "home/core/SiteBadge.h"

#include "floatingbar/BarPalette.h"
#include "floatingbar/IslandNotificationModel.h"
#include "floatingbar/views/BarPainter.h"
#include "floatingbar/views/IslandPainter.h"
#include "floatingbar/views/SurfaceWindow.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QPainterPath>
#include <QPalette>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr double kSpacing = 9;
constexpr double kIslandOpenSeconds = 0.36;

QFont messageFont(bool island)
{
    return barpainter::systemFont(12, island ? QFont::Medium : QFont::Normal);
}
QFont buttonFont(bool island)
{
    return barpainter::systemFont(11, island ? QFont::DemiBold : QFont::Medium);
}
} // namespace

NotificationCardWindow::NotificationCardWindow(Services services, NotificationCardContent content,
                                               NotificationCardCallbacks callbacks, NotificationCardSpec spec)
    : m_s(std::move(services)), m_content(std::move(content)), m_callbacks(std::move(callbacks)), m_spec(spec)
{
    Q_ASSERT(m_s.screens && m_s.surfaces && m_s.clock);
    surfacewindow::configure(this, false);
    setWindowTitle(QStringLiteral("Vantorix notification"));
    setMouseTracking(true);
    resize(int(m_spec.width), int(m_spec.height));
    if (m_content.content) {
        m_custom = qobject_cast<QWidget *>(m_content.content(this));
        if (m_custom) {
            m_custom->setParent(this);
            // The card is dark whatever the desktop's palette: its content
            // (labels, the Auto Enter card's quiet buttons) writes in light ink.
            QPalette ink = m_custom->palette();
            const QColor light = isIsland() ? QColor(Qt::white) : QColor(235, 235, 240);
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                ink.setColor(role, light);
            m_custom->setPalette(ink);
        }
    }
    if (isIsland() && m_spec.island) {
        connect(m_spec.island, &IslandNotificationModel::changed, this, &NotificationCardWindow::islandChanged);
        m_lastOpen = m_spec.island->isOpen();
        m_openFrom = m_lastOpen ? 1 : 0;
    }
    if (m_s.favicons && m_content.site) {
        const QString host = SiteFavicon::normalizedHost(*m_content.site);
        connect(m_s.favicons, &SiteFavicon::iconArrived, this, [this, host](const QString &arrived) {
            if (arrived == host)
                update();
        });
    }
    layoutButtons();
    growToMessage();
}

NotificationCardWindow::~NotificationCardWindow() = default;

QRectF NotificationCardWindow::frame() const
{
    return surfacewindow::fromWindowSystem(m_s.screens->space(), geometry());
}

void NotificationCardWindow::setFrame(const QRectF &f)
{
    setGeometry(surfacewindow::toWindowSystem(m_s.screens->space(), f));
    layoutButtons();
    applyShape();
    update();
}

void NotificationCardWindow::animate(std::optional<QRectF> frame, std::optional<double> alpha, int durationMs,
                                     Curve curve)
{
    if (m_animation)
        m_animation->stop();
    if (durationMs <= 0 || !QWidget::isVisible()) {
        if (frame)
            setFrame(*frame);
        if (alpha)
            setAlpha(*alpha);
        return;
    }
    if (!m_animation)
        m_animation = new QVariantAnimation(this);
    m_animation->disconnect(this);
    const QRect fromRect = geometry();
    const QRect toRect = frame ? surfacewindow::toWindowSystem(m_s.screens->space(), *frame) : fromRect;
    const double fromAlpha = windowOpacity();
    const double toAlpha = alpha.value_or(fromAlpha);
    if (curve == Curve::SpringBack) {
        QEasingCurve ease(QEasingCurve::BezierSpline);
        ease.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.25, 1.15), QPointF(1, 1));
        m_animation->setEasingCurve(ease);
    } else {
        m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(durationMs);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant &v) {
        const double k = v.toDouble();
        if (frame)
            setGeometry(QRect(int(std::lround(fromRect.x() + (toRect.x() - fromRect.x()) * k)),
                              int(std::lround(fromRect.y() + (toRect.y() - fromRect.y()) * k)),
                              int(std::lround(fromRect.width() + (toRect.width() - fromRect.width()) * k)),
                              int(std::lround(fromRect.height() + (toRect.height() - fromRect.height()) * k))));
        setWindowOpacity(fromAlpha + (toAlpha - fromAlpha) * k);
    });
    m_animation->start();
}

void NotificationCardWindow::orderFrontRegardless()
{
    if (!QWidget::isVisible())
        show();
    raise();
}

void NotificationCardWindow::dispose()
{
    if (m_animation)
        m_animation->stop();
    hide();
}

void NotificationCardWindow::layoutButtons()
{
    const bool island = isIsland();
    const double h = island ? m_islandRow : height();
    const double top = island ? height() - m_islandRow : 0;
    const double mid = top + h / 2;
    double right = width() - (island ? 14 + 6 : 12);
    const double closeW = island ? 22 : 18;
    m_close = QRectF(right - closeW, mid - 13.5, closeW, 27);
    right -= closeW + kSpacing;
    const QFont bf = buttonFont(island);
    m_action = QRectF();
    m_secondary = QRectF();
    if (m_content.actionTitle) {
        const double w = barpainter::textWidth(*m_content.actionTitle, bf) + 20;
        m_action = QRectF(right - w, mid - (island ? 13 : 13.5), w, island ? 26 : 27);
        right -= w + kSpacing;
    }
    if (m_content.secondaryTitle) {
        const double w = barpainter::textWidth(*m_content.secondaryTitle, bf) + 20;
        m_secondary = QRectF(right - w, mid - (island ? 13 : 13.5), w, island ? 26 : 27);
        right -= w + kSpacing;
    }
    const double left = island ? 20 + 6 : 12;
    m_leading = QRectF(left, top, std::max(0.0, right - left), h);
    if (m_custom) {
        const double iconW = m_content.icon.isNull() ? 0 : (island ? 22 : 23) + kSpacing;
        m_custom->setGeometry(QRectF(left + iconW, top, std::max(0.0, right - left - iconW), h).toAlignedRect());
    }
}

QRectF NotificationCardWindow::closeButtonRect() const
{
    return m_close;
}
QRectF NotificationCardWindow::actionButtonRect() const
{
    return m_action;
}
QRectF NotificationCardWindow::secondaryButtonRect() const
{
    return m_secondary;
}

QRectF NotificationCardWindow::messageRect() const
{
    const double iconW = m_content.icon.isNull() ? 0 : (isIsland() ? 22 : 23) + kSpacing;
    return m_leading.adjusted(iconW, 0, 0, 0);
}

QFont NotificationCardWindow::messageTextFont() const
{
    return messageFont(isIsland());
}

QStringList NotificationCardWindow::messageLines() const
{
    QTextLayout layout(m_content.message, messageFont(isIsland()));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, messageRect().width()));
        lines << m_content.message.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

void NotificationCardWindow::growToMessage()
{
    constexpr double kTextInset = 9;
    double needed = 0;
    if (m_custom) {
        if (!m_custom->hasHeightForWidth())
            return;
        needed = m_custom->heightForWidth(int(m_custom->width())) + 2 * kTextInset;
    } else {
        const double lineHeight = QFontMetricsF(messageFont(isIsland())).lineSpacing();
        needed = std::ceil(messageLines().size() * lineHeight + 2 * kTextInset);
    }
    const double row = isIsland() ? m_islandRow : height();
    if (needed <= row)
        return;
    if (isIsland())
        m_islandRow = needed;
    resize(width(), int(std::ceil(height() - row + needed)));
    layoutButtons();
}

double NotificationCardWindow::openness() const
{
    if (!isIsland() || !m_spec.island)
        return 1;
    const double target = m_spec.island->isOpen() ? 1 : 0;
    const bool reduce = m_s.reduceMotion && m_s.reduceMotion();
    const double x = reduce ? 1.0 : double(m_s.clock->monotonicMs() - m_openChangedAt) / 1000.0 / kIslandOpenSeconds;
    const double k = x >= 1 ? 1 : 1 - std::exp(-5 * x) * std::cos(2.2 * x);
    return m_openFrom + (target - m_openFrom) * std::clamp(k, 0.0, 1.1);
}

void NotificationCardWindow::islandChanged()
{
    if (m_spec.island->isOpen() != m_lastOpen) {
        m_openFrom = std::clamp(openness(), 0.0, 1.0);
        m_lastOpen = m_spec.island->isOpen();
        m_openChangedAt = m_s.clock->monotonicMs();
        // Redraw while the card grows or folds.
        for (int ms = 16; ms <= int(kIslandOpenSeconds * 1000) + 32; ms += 16)
            QTimer::singleShot(ms, this, [this] { update(); });
    }
    applyShape();
    update();
}

void NotificationCardWindow::applyShape()
{
    QRegion outline;
    if (isIsland())
        outline = QRegion(islandpainter::islandShape(QRectF(rect()), 6, 16).toFillPolygon().toPolygon());
    else
        outline = surfacewindow::roundedRegion(QRectF(rect()), 14);
    const qreal ratio = devicePixelRatioF();
    surfacewindow::applyShape(this, *m_s.surfaces, QRegion(rect()),
                              [&] { return surfacewindow::devicePixels(outline, ratio); });
}

void NotificationCardWindow::paintCard(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const bool island = isIsland();
    const QRectF r(rect());
    const QColor fg = island ? QColor(Qt::white) : QColor(235, 235, 240);
    if (island) {
        const double k = openness();
        const double notchW = m_spec.notchWidth;
        // Folded: scaled about the top centre to the notch's width and a quarter height.
        const double sx = (notchW / r.width()) + (1 - notchW / r.width()) * k;
        const double sy = 0.25 + 0.75 * k;
        p.translate(r.width() / 2, 0);
        p.scale(sx, sy);
        p.translate(-r.width() / 2, 0);
        p.setOpacity(std::clamp(k, 0.0, 1.0));
        const bool attached = m_spec.island ? m_spec.island->attached() : true;
        const double radius = std::min(r.height() / 2, 16.0);
        const QPainterPath shape = attached ? islandpainter::islandShape(r, 6, radius)
                                            : islandpainter::freeCardShape(r);
        p.fillPath(shape, Qt::black);
    } else {
        QPainterPath card;
        card.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        p.fillPath(card, QColor(38, 40, 46, 235));
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.10f), 0.5));
        p.drawPath(card);
    }
    const double mid = m_leading.center().y();
    double x = m_leading.left();
    if (!m_content.icon.isNull()) {
        const double size = island ? 22 : 23;
        const QRectF iconRect(x, mid - size / 2, size, size);
        p.save();
        if (island && !m_content.site) {
            QPainterPath clip;
            clip.addRoundedRect(iconRect, 5, 5);
            p.setClipPath(clip);
        }
        // The site's icon badged on the application's, as the site icons have it now.
        const std::optional<SiteFavicon::Icon> badge = m_s.favicons && m_content.site
            ? m_s.favicons->cachedIcon(*m_content.site)
            : std::nullopt;
        sitebadge::paint(p, iconRect, m_content.icon, badge);
        p.restore();
        x += size + kSpacing;
    }
    if (!m_custom) {
        const QFont mf = messageFont(island);
        p.setFont(mf);
        p.setPen(fg);
        const QFontMetricsF fm(mf);
        const QStringList lines = messageLines();
        double baseline = mid - fm.lineSpacing() * lines.size() / 2 + fm.ascent();
        for (const QString &line : lines) {
            p.drawText(QPointF(x, baseline), line.trimmed());
            baseline += fm.lineSpacing();
        }
    }
    const QFont bf = buttonFont(island);
    auto button = [&](const QRectF &b, const QString &title, bool primary) {
        QPainterPath path;
        path.addRoundedRect(b, island ? b.height() / 2 : 7, island ? b.height() / 2 : 7);
        QColor fill = primary ? barpalette::brandBlue()
                              : (island ? QColor::fromRgbF(1, 1, 1, 0.16f) : QColor::fromRgbF(1, 1, 1, 0.08f));
        p.fillPath(path, fill);
        p.setFont(bf);
        p.setPen(primary || island ? QColor(Qt::white) : fg);
        p.drawText(b, Qt::AlignCenter, title);
    };
    if (m_content.secondaryTitle)
        button(m_secondary, *m_content.secondaryTitle, false);
    if (m_content.actionTitle)
        button(m_action, *m_content.actionTitle, true);
    barpainter::paintXmark(p, m_close.center(), island ? 7 : 7.5,
                           island ? QColor::fromRgbF(1, 1, 1, 0.6f) : QColor::fromRgbF(0.75f, 0.75f, 0.8f, 1));
}

void NotificationCardWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    paintCard(p);
}

void NotificationCardWindow::enterEvent(QEnterEvent *)
{
    if (m_callbacks.hover)
        m_callbacks.hover(true);
}

void NotificationCardWindow::leaveEvent(QEvent *)
{
    if (m_callbacks.hover)
        m_callbacks.hover(false);
}

void NotificationCardWindow::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF p = e->position();
    if (m_close.contains(p) || m_action.contains(p) || m_secondary.contains(p))
        return;
    // The grip: the leading block without custom content, or the icon with it.
    const bool onGrip = m_custom ? (!m_content.icon.isNull() && p.x() < m_leading.left() + 23) : m_leading.contains(p);
    if (!onGrip || !m_callbacks.drag)
        return;
    m_gripping = true;
    m_startX = m_lastX = e->globalPosition().x();
    m_lastTime = double(e->timestamp()) / 1000.0;
    m_velocity = 0;
    setCursor(Qt::ClosedHandCursor);
}

void NotificationCardWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_gripping)
        return;
    const double x = e->globalPosition().x();
    const double t = double(e->timestamp()) / 1000.0;
    m_velocity = (x - m_lastX) / std::max(t - m_lastTime, 0.001);
    m_lastX = x;
    m_lastTime = t;
    if (m_callbacks.drag)
        m_callbacks.drag(x - m_startX);
}

void NotificationCardWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF p = e->position();
    if (m_gripping) {
        m_gripping = false;
        unsetCursor();
        const double t = double(e->timestamp()) / 1000.0;
        const double v = t - m_lastTime < 0.08 ? m_velocity : 0;
        if (m_callbacks.release)
            m_callbacks.release(e->globalPosition().x() - m_startX, v);
        return;
    }
    if (m_close.contains(p) && m_callbacks.close)
        m_callbacks.close();
    else if (m_action.contains(p) && m_callbacks.action)
        m_callbacks.action();
    else if (m_secondary.contains(p) && m_callbacks.secondaryAction)
        m_callbacks.secondaryAction();
}

void NotificationCardWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_s.favicons && m_content.site)
        m_s.favicons->request(*m_content.site);
    if (!m_shownOnce) {
        m_shownOnce = true;
        surfacewindow::afterShow(this, *m_s.surfaces);
    }
    applyShape();
}

#include "moc_NotificationCardWindow.cpp"
