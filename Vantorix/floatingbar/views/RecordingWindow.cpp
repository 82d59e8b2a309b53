#include "floatingbar/views/RecordingWindow.h"

#include "foundation/OutsideText.h"

#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/BarContent.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/TakeSurfaceFacts.h"
#include "floatingbar/TimingCurve.h"
#include "floatingbar/BarPalette.h"
#include "foundation/Color.h"
#include "floatingbar/views/SurfaceWindow.h"
#include "pipeline/ContentViewModel.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace {
constexpr int kMeterMs = 80;
constexpr int kDisplayLinkMs = 16;
// A change of content cross-fades the old and the new content with a spring
// of response 0.3 s and damping fraction 0.8, which has arrived by then.
constexpr double kFadeSeconds = 0.3;
constexpr double kSpringResponse = 0.3;
constexpr double kSpringDamping = 0.8;
// The resting view's own change of content (the handle, the hint, the
// prompts) cross-fades with an ease-out over 0.15 s.
constexpr double kRestingFadeSeconds = 0.15;
// The web command's row, its text field included, also eases in over 0.25 s.
constexpr double kWebCommandFadeSeconds = 0.25;
// The state dot's halo follows the level over 0.12 s.
constexpr double kDotEaseSeconds = 0.12;

bool meterRuns(BarDisplayMode m)
{
    return m == BarDisplayMode::Recording || m == BarDisplayMode::Demo || m == BarDisplayMode::ActiveRecordingMode;
}
bool showsRestingView(BarDisplayMode m)
{
    return m == BarDisplayMode::Idle || m == BarDisplayMode::SignIn || m == BarDisplayMode::AllowAccess;
}
bool animates(BarDisplayMode m)
{
    return m == BarDisplayMode::Working || m == BarDisplayMode::CommandExecuted
        || m == BarDisplayMode::ActiveRecordingMode;
}
} // namespace

RecordingWindow::RecordingWindow(Services services, QWidget *parent)
    : QWidget(parent), m_s(std::move(services)), m_meter(LevelMeter::Kind::Bar, m_s.meterSeed),
      m_activeMeter(LevelMeter::Kind::ActiveMode, m_s.meterSeed + 1)
{
    Q_ASSERT(m_s.controller && m_s.viewModel && m_s.status && m_s.focus && m_s.screens && m_s.surfaces && m_s.clock);
    surfacewindow::configure(this, false);
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Vantorix bar"));
    setGeometry(surfacewindow::toWindowSystem(m_s.screens->space(), m_s.controller->frame()));

    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(kMeterMs);
    connect(m_meterTimer, &QTimer::timeout, this, &RecordingWindow::stepMeters);
    m_displayLink = new QTimer(this);
    m_displayLink->setInterval(kDisplayLinkMs);
    connect(m_displayLink, &QTimer::timeout, this, [this] {
        if (contentSeconds() < kFadeSeconds + 0.05)
            update();
        else
            updateLive();
        updateTimers();
    });
    // The frames of the bars' ease between the meter's steps, on the display
    // link's ticks, only those at which the picture moves.
    m_easeTimer = new QTimer(this);
    m_easeTimer->setSingleShot(true);
    m_easeTimer->setTimerType(Qt::PreciseTimer);
    connect(m_easeTimer, &QTimer::timeout, this, &RecordingWindow::easeFrame);

    // The web command's field is made when a web command first shows it.
    connect(m_s.focus, &FloatingBarFocusCoordinator::refocusTokenChanged, this, [this] {
        if (m_field && m_field->isVisible()
            && m_s.focus->isFocused(FloatingBarFocusCoordinator::Field::WebCommandInput))
            m_field->setFocus(Qt::OtherFocusReason);
    });

    FloatingBarController *c = m_s.controller;
    connect(c, &FloatingBarController::displayModeChanged, this, &RecordingWindow::modeChanged);
    connect(c, &FloatingBarController::frameRequested, this, &RecordingWindow::applyFrame);
    connect(c, &FloatingBarController::inputRectChanged, this, &RecordingWindow::applyShape);
    connect(c, &FloatingBarController::cursorChanged, this, &RecordingWindow::applyCursor);
    connect(c, &FloatingBarController::alphaRequested, this, &RecordingWindow::applyAlpha);
    connect(c, &FloatingBarController::showRequested, this, &RecordingWindow::onShowRequested);
    // Anything the painted scene reads.
    connect(m_s.status, &FloatingBarStatus::isHoveredChanged, this, [this] {
        // The resting handle and the hover hint swap with the resting view's
        // ease; a prompt only changes its outline.
        if (m_mode == BarDisplayMode::Idle) {
            beginTransition(true);
            updateTimers();
        }
        update();
        applyShape();
    });
    // The prompts change the capsule's width, so its outline too.
    auto reshape = [this] {
        update();
        applyShape();
    };
    connect(m_s.status, &FloatingBarStatus::isSignedOutChanged, this, reshape);
    connect(m_s.status, &FloatingBarStatus::missingAccessChanged, this, reshape);
    // A take turned to chat or translation shows its label and tint at once,
    // not at the meter's next move (none while the user is still silent).
    connect(m_s.viewModel, &ContentViewModel::takeModeChanged, this, reshape);
    connect(m_s.viewModel, &ContentViewModel::translationEnabledChanged, this, reshape);
    connect(m_s.viewModel, &ContentViewModel::selectedTranslationLanguageChanged, this, reshape);
    // The unreachable pill swaps with the resting handle with the resting
    // view's ease.
    connect(m_s.status, &FloatingBarStatus::isServiceUnreachableChanged, this, [this] {
        if (m_mode == BarDisplayMode::Idle) {
            beginTransition(true);
            updateTimers();
        }
        update();
        applyShape();
    });
    // The level only shows in the recording dot's halo, which eases to it;
    // the halo is drawn with the meter's steps, at its level then.
    connect(m_s.viewModel, &ContentViewModel::audioLevelChanged, this, [this] {
        m_dotFrom = dotLevel();
        m_dotTo = double(m_s.viewModel->audioLevel());
        m_dotSince = m_s.clock->monotonicMs();
    });
    m_mode = c->displayMode();
    m_contentSince = m_s.clock->monotonicMs();
    m_shownScene = scene();
    updateTimers();
}

RecordingWindow::~RecordingWindow() = default;

QPointF RecordingWindow::globalYUp(QPointF globalPos) const
{
    return m_s.screens->space().fromWindowSystem(globalPos);
}

double RecordingWindow::contentSeconds() const
{
    return double(m_s.clock->monotonicMs() - m_contentSince) / 1000.0;
}

double RecordingWindow::transitionShare() const
{
    const double seconds = contentSeconds();
    if (m_restingFade)
        return timingcurve::easeOut(seconds / kRestingFadeSeconds);
    // Past its first arrival the spring's swing is far below a level of
    // opacity; the transition ends with its time.
    if (seconds >= kFadeSeconds)
        return 1;
    return std::clamp(timingcurve::spring(seconds, kSpringResponse, kSpringDamping), 0.0, 1.0);
}

double RecordingWindow::contentOpacity() const
{
    double opacity = transitionShare();
    if (m_mode == BarDisplayMode::WebCommand && !m_restingFade)
        opacity *= timingcurve::easeOut(contentSeconds() / kWebCommandFadeSeconds);
    return opacity;
}

QLineEdit *RecordingWindow::webCommandField()
{
    if (m_field)
        return m_field;
    // Made on first use: a text field loads its font and lays out its text,
    // which the bar at rest never needs.
    m_field = new QLineEdit(this);
    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Type context…"));
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: white; font-size: 13px; }"));
    m_field->hide();
    // The field fades with the painted row it sits in.
    m_fieldFade = new QGraphicsOpacityEffect(m_field);
    m_fieldFade->setOpacity(contentOpacity());
    m_field->setGraphicsEffect(m_fieldFade);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_s.viewModel->setPendingWebCommandInput(text);
        update();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_s.viewModel->submitPendingWebCommand(); });
    // The field taking the keyboard (a click into it, the window made key)
    // makes it the field the bar keeps focused again.
    m_field->installEventFilter(this);
    layoutField();
    return m_field;
}

void RecordingWindow::beginTransition(bool resting)
{
    // The content on screen now leaves as a picture fading out, while the
    // new content fades in over it.
    const qint64 now = m_s.clock->monotonicMs();
    const qreal ratio = devicePixelRatioF();
    QImage outgoing((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    outgoing.setDevicePixelRatio(ratio);
    outgoing.fill(Qt::transparent);
    {
        QPainter p(&outgoing);
        paintContent(p, m_shownScene, now);
        if (m_field && !m_field->isHidden()) {
            // The field as drawn over the row, at the row's opacity.
            p.setOpacity(m_fieldFade->opacity());
            m_fieldFade->setEnabled(false);
            m_field->render(&p, m_field->pos(), QRegion(), QWidget::DrawChildren);
            m_fieldFade->setEnabled(true);
        }
    }
    m_outgoing = std::move(outgoing);
    m_contentSince = now;
    m_restingFade = resting;
}

void RecordingWindow::paintContent(QPainter &p, const barpainter::BarScene &scene, qint64 now) const
{
    const double share = transitionShare();
    if (!m_outgoing.isNull() && share < 1) {
        p.setOpacity(1 - share);
        p.drawImage(QPointF(0, 0), m_outgoing);
    }
    const double opacity = contentOpacity();
    if (opacity <= 0)
        return;
    p.setOpacity(opacity);
    barpainter::paintScene(p, QRectF(rect()), scene, contentSeconds(), m_meter, m_activeMeter, now);
}

barpainter::BarScene RecordingWindow::scene() const
{
    const ContentViewModel &vm = *m_s.viewModel;
    const TakeSurfaceFacts take = TakeSurfaceFacts::read(vm);
    barpainter::BarScene s;
    s.mode = m_s.controller->displayMode();
    s.recordingMode = take.recordingMode;
    s.translationTarget = take.translationTarget;
    s.audioLevel = dotLevel();
    s.isHovered = m_s.status->isHovered();
    s.isSignedOut = m_s.status->isSignedOut();
    s.missingAccess = m_s.status->missingAccess();
    s.isServiceUnreachable = m_s.status->isServiceUnreachable();
    // The stored shortcut is read only where the hover hint shows it.
    if (m_s.holdKeys && s.isHovered && s.mode == BarDisplayMode::Idle)
        s.holdKeys = m_s.holdKeys();
    s.commandIcon = vm.executedCommandIcon();
    if (s.mode == BarDisplayMode::WebCommand && take.pendingWebCommand) {
        s.commandColor = colorFromHex(take.pendingWebCommand->iconColor).value_or(barpalette::brandBlue());
        s.webCommandIcon = take.pendingWebCommand->iconName;
    } else {
        s.commandColor = take.executedCommandColor.value_or(barpalette::brandBlue());
    }
    s.activeRecordingTitle = take.activeRecordingTitle;
    s.webCommandInput = vm.pendingWebCommandInput();
    return s;
}

void RecordingWindow::stepMeters()
{
    const ContentViewModel &vm = *m_s.viewModel;
    const double gain = vm.visualizationVolatility();
    const double damping = vm.visualizationDamping();
    const qint64 now = m_s.clock->monotonicMs();
    if (m_mode == BarDisplayMode::Demo) {
        static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        m_meter.step(LevelMeter::simulatedLevel(double(reference.msecsTo(m_s.clock->now())) / 1000.0), gain, damping,
                     now);
    } else if (m_mode == BarDisplayMode::Recording) {
        m_meter.step(double(vm.audioLevel()), gain, damping, now);
    } else if (m_mode == BarDisplayMode::ActiveRecordingMode) {
        m_activeMeter.step(double(vm.audioLevel()), gain, damping, now);
    }
    // The new ease's first frame also ends the last one. When the new ease
    // moves nothing by a pixel, the step's own frame shows the bars at the
    // heights they came to.
    planEaseFrame(now);
    if (!m_easeTimer->isActive() && differs(liveFrameAt(now), m_liveShown, 1.0 / 8))
        updateLive();
}

double RecordingWindow::dotLevel() const
{
    return dotLevelAt(m_s.clock->monotonicMs());
}

double RecordingWindow::dotLevelAt(qint64 ms) const
{
    const double eased = timingcurve::easeOut(double(ms - m_dotSince) / 1000.0 / kDotEaseSeconds);
    return m_dotFrom + (m_dotTo - m_dotFrom) * eased;
}

const LevelMeter &RecordingWindow::liveMeter() const
{
    return m_mode == BarDisplayMode::ActiveRecordingMode ? m_activeMeter : m_meter;
}

RecordingWindow::LiveFrame RecordingWindow::liveFrameAt(qint64 ms) const
{
    LiveFrame f;
    f.mode = int(m_mode);
    if (m_mode == BarDisplayMode::Recording)
        f.halo = barpainter::stateDotHaloRadius(dotLevelAt(ms));
    const LevelMeter &meter = liveMeter();
    for (int i = 0; i < int(f.bars.size()); ++i)
        f.bars[i] = meter.shownHeight(i, ms);
    return f;
}

bool RecordingWindow::differs(const LiveFrame &a, const LiveFrame &b, double pixels) const
{
    if (a.mode != b.mode)
        return true;
    const double points = pixels / devicePixelRatioF();
    if (std::abs(a.halo - b.halo) >= points)
        return true;
    for (int i = 0; i < int(a.bars.size()); ++i)
        if (std::abs(a.bars[i] - b.bars[i]) >= points)
            return true;
    return false;
}

void RecordingWindow::planEaseFrame(qint64 nowMs)
{
    // While the display link runs it paints every tick anyway.
    const LevelMeter &meter = liveMeter();
    const qint64 stepAt = meter.easedUntilMs() - LevelMeter::kEaseMs;
    if (!meterRuns(m_mode) || m_displayLink->isActive() || !isVisible() || nowMs >= meter.easedUntilMs()) {
        m_easeTimer->stop();
        return;
    }
    for (qint64 tick = stepAt + kDisplayLinkMs; tick < meter.easedUntilMs(); tick += kDisplayLinkMs) {
        if (tick <= nowMs)
            continue;
        if (differs(liveFrameAt(tick), m_liveShown, 1.0)) {
            m_easeTimer->start(int(tick - nowMs));
            return;
        }
    }
    m_easeTimer->stop();
}

void RecordingWindow::easeFrame()
{
    const qint64 now = m_s.clock->monotonicMs();
    if (differs(liveFrameAt(now), m_liveShown, 1.0))
        updateLive();
    planEaseFrame(now);
}

void RecordingWindow::updateLive()
{
    // What the frame will show; the paint comes on this turn of the loop.
    m_liveShown = liveFrameAt(m_s.clock->monotonicMs());
    const barpainter::BarScene now = scene();
    const QRectF area = barpainter::liveArea(QRectF(rect()), now);
    // A scene whose frame changed under a running take (turned to chat or
    // translation) is painted whole, and cut anew as it is.
    if (!m_outline || m_outline->frame != barpainter::sceneFrame(QRectF(rect()), now))
        update();
    else if (area.isEmpty())
        update();
    else
        update(area.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void RecordingWindow::modeChanged()
{
    const BarDisplayMode mode = m_s.controller->displayMode();
    if (mode == m_mode)
        return;
    if (meterRuns(mode) && !meterRuns(m_mode)) {
        m_meter.appear(15);
        m_activeMeter.appear(15);
    }
    // A change of animation group fades the new content in; within the
    // resting modes the root swaps the content at once, and the resting
    // view eases its own content in (the sign-in and access prompts).
    if (bardisplaymode::animationGroup(mode) != bardisplaymode::animationGroup(m_mode))
        beginTransition(false);
    else if (showsRestingView(mode) && showsRestingView(m_mode))
        beginTransition(true);
    m_mode = mode;
    const bool web = mode == BarDisplayMode::WebCommand;
    if (web || m_field) {
        webCommandField();
        m_fieldFade->setOpacity(contentOpacity());
        m_field->setVisible(web);
    }
    if (web) {
        m_field->setText(m_s.viewModel->pendingWebCommandInput());
        layoutField();
        m_s.focus->setLastFocusedField(FloatingBarFocusCoordinator::Field::WebCommandInput);
        QPointer<RecordingWindow> self(this);
        QTimer::singleShot(100, this, [self] {
            if (self && self->m_field->isVisible())
                self->m_field->setFocus(Qt::OtherFocusReason);
        });
    } else {
        m_s.focus->fieldDidBlur(FloatingBarFocusCoordinator::Field::WebCommandInput);
        if (m_typing) {
            m_typing = false;
            surfacewindow::stopTyping(this);
        }
    }
    updateTimers();
    update();
    applyShape();
}

void RecordingWindow::updateTimers()
{
    if (meterRuns(m_mode) && isVisible()) {
        if (!m_meterTimer->isActive())
            m_meterTimer->start();
    } else {
        m_meterTimer->stop();
    }
    const bool fading = contentSeconds() < kFadeSeconds;
    if (!fading)
        m_outgoing = QImage(); // the old content is gone
    if ((animates(m_mode) || fading) && isVisible()) {
        if (!m_displayLink->isActive())
            m_displayLink->start();
    } else {
        m_displayLink->stop();
    }
}

void RecordingWindow::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The field is drawn after this, at the row's opacity.
    if (m_field && !m_field->isHidden())
        m_fieldFade->setOpacity(contentOpacity());
    const qint64 now = m_s.clock->monotonicMs();
    m_shownScene = scene();
    paintContent(p, m_shownScene, now);
    m_liveShown = liveFrameAt(now);
    // Whatever changed the scene's frame (the display mode, the size, the
    // hover, a take turned to chat or translation while it runs), the
    // window is cut to the frame it paints now, and a paint of a part only
    // is followed by the whole.
    if (!m_outline || m_outline->frame != barpainter::sceneFrame(QRectF(rect()), m_shownScene)) {
        applyShape();
        if (event->region() != QRegion(rect()))
            update();
    }
}

void RecordingWindow::applyFrame(const QRectF &frame, int animateMs)
{
    const QRect target = surfacewindow::toWindowSystem(m_s.screens->space(), frame);
    if (m_frameAnimation)
        m_frameAnimation->stop();
    if (animateMs <= 0 || !isVisible()) {
        setGeometry(target);
        m_s.controller->updateClickThrough();
        return;
    }
    if (!m_frameAnimation) {
        m_frameAnimation = new QVariantAnimation(this);
        m_frameAnimation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_frameAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { setGeometry(v.toRect()); });
        connect(m_frameAnimation, &QVariantAnimation::finished, this, [this] { m_s.controller->updateClickThrough(); });
    }
    m_frameAnimation->setDuration(animateMs);
    m_frameAnimation->setStartValue(geometry());
    m_frameAnimation->setEndValue(target);
    m_frameAnimation->start();
}

void RecordingWindow::applyShape()
{
    const QRectF pill = m_s.controller->inputRect();
    surfacewindow::applyShape(this, *m_s.surfaces, QRegion(pill.toAlignedRect()), [this] { return drawnOutline(); });
}

QRegion RecordingWindow::drawnOutline() const
{
    // The content as it stands once its change has settled, at full opacity:
    // its capsule or handle, inside which everything else is drawn (no text
    // is laid out for it; the resting handle reads no font). Worked out
    // again only when the frame, the window's size or its pixel ratio changed.
    const barpainter::SceneFrame frame = barpainter::sceneFrame(QRectF(rect()), scene());
    const qreal ratio = devicePixelRatioF();
    if (m_outline && m_outline->frame == frame && m_outline->size == size() && m_outline->ratio == ratio)
        return m_outline->region;
    QImage picture = surfacewindow::clearPicture(this);
    {
        QPainter p(&picture);
        barpainter::paintOutline(p, frame);
    }
    m_outline = Outline{frame, size(), ratio, surfacewindow::drawnRegion(picture)};
    return m_outline->region;
}

void RecordingWindow::applyCursor()
{
    switch (m_s.controller->cursor()) {
    case FloatingBarController::Cursor::Arrow:
        setCursor(Qt::ArrowCursor);
        break;
    case FloatingBarController::Cursor::OpenHand:
        setCursor(Qt::OpenHandCursor);
        break;
    case FloatingBarController::Cursor::ClosedHand:
        setCursor(Qt::ClosedHandCursor);
        break;
    case FloatingBarController::Cursor::PointingHand:
        setCursor(Qt::PointingHandCursor);
        break;
    }
}

void RecordingWindow::applyAlpha(double alpha, int animateMs)
{
    if (!m_alphaAnimation) {
        m_alphaAnimation = new QVariantAnimation(this);
        connect(m_alphaAnimation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &v) { setWindowOpacity(v.toDouble()); });
    }
    m_alphaAnimation->stop();
    m_alphaAnimation->setDuration(animateMs);
    m_alphaAnimation->setStartValue(windowOpacity());
    m_alphaAnimation->setEndValue(alpha);
    m_alphaAnimation->start();
}

void RecordingWindow::onShowRequested(bool makeKey)
{
    // Showing the window shapes it (in the show event); a window already
    // shown is shaped again in case its content changed while it showed.
    if (isVisible())
        applyShape();
    else
        show();
    raise();
    if (makeKey) {
        m_typing = true;
        surfacewindow::activateForTyping(this);
    }
}

void RecordingWindow::layoutField()
{
    // Between the command's symbol and the send and close buttons.
    const double left = 14 + 11 + barpainter::kSymbolSize + 8;
    const double right = 14 + 11 + 16 + 8 + 15 + 8;
    if (!m_field)
        return;
    m_field->setGeometry(QRect(int(left), height() / 2 - 10, int(width() - left - right), 20));
}

void RecordingWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_s.controller->setWindowVisible(true);
    if (!m_shownOnce) {
        m_shownOnce = true;
        surfacewindow::afterShow(this, *m_s.surfaces);
    }
    applyShape();
    updateTimers();
}

void RecordingWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutField();
    applyShape();
}

bool RecordingWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusIn)
        m_s.focus->setLastFocusedField(FloatingBarFocusCoordinator::Field::WebCommandInput);
    return QWidget::eventFilter(watched, event);
}

bool RecordingWindow::overStopButton(QPointF position) const
{
    return QLineF(position, barpainter::activeModeStopCentre(QRectF(rect()))).length()
        <= barpainter::kActiveModeStopRadius;
}

bool RecordingWindow::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (m_mode == BarDisplayMode::ActiveRecordingMode && overStopButton(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Stop recording"), this);
        else if (m_mode == BarDisplayMode::Idle && m_s.status->isServiceUnreachable() && !m_s.status->needsFirstStep())
            QToolTip::showText(help->globalPos(), outsidetext::toolTip(barcontent::serviceUnreachableDescription()),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::WindowActivate)
        m_s.controller->becameKey();
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (!m_s.controller->isDragging()
            && !(m_frameAnimation && m_frameAnimation->state() == QAbstractAnimation::Running))
            m_s.controller->windowMoved(surfacewindow::fromWindowSystem(m_s.screens->space(), geometry()));
    }
    return QWidget::event(event);
}

void RecordingWindow::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_s.controller->mousePressed(e->position(), globalYUp(e->globalPosition()));
    if (m_mode == BarDisplayMode::ActiveRecordingMode && overStopButton(e->position())) {
        if (m_s.stopActiveRecordingMode)
            m_s.stopActiveRecordingMode();
        return;
    }
    // Clicks on the web command's buttons.
    if (m_mode == BarDisplayMode::WebCommand) {
        const double mid = height() / 2.0;
        const double closeX = width() - 14 - 11 - 8;
        const double sendX = width() - 14 - 11 - 16 - 8 - 7.5;
        if (QLineF(e->position(), QPointF(closeX, mid)).length() <= 9)
            m_s.viewModel->dismissPendingWebCommand();
        else if (QLineF(e->position(), QPointF(sendX, mid)).length() <= 9)
            m_s.viewModel->submitPendingWebCommand();
    }
}

void RecordingWindow::mouseMoveEvent(QMouseEvent *e)
{
    if (e->buttons() & Qt::LeftButton)
        m_s.controller->mouseDragged(globalYUp(e->globalPosition()));
    else
        m_s.controller->pointerInside(m_s.controller->visiblePillRect().contains(e->position()));
}

void RecordingWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_s.controller->mouseReleased(e->position());
    m_s.controller->pointerInside(m_s.controller->visiblePillRect().contains(e->position()));
}

void RecordingWindow::enterEvent(QEnterEvent *e)
{
    m_s.controller->pointerInside(m_s.controller->visiblePillRect().contains(e->position()));
}

void RecordingWindow::leaveEvent(QEvent *)
{
    m_s.controller->pointerInside(false);
}

#include "moc_RecordingWindow.cpp"
