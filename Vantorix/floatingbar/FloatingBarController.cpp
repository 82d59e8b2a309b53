#include "floatingbar/FloatingBarController.h"

#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/FloatingBarStatus.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"

#include "platform/ScreenProvider.h"

#include <QLineF>
#include <QPointer>

namespace {
constexpr qint64 kHoverDelayMs = 800;
constexpr int kHoverAnimationMs = 300;
constexpr qint64 kFocusWatchdogMs = 500;
} // namespace

FloatingBarController::FloatingBarController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.viewModel && m_s.status && m_s.focus && m_s.screens && m_s.clock && m_s.scheduler);
    if (const auto f = defaultFrame())
        m_frame = *f;
    else
        m_frame = QRectF(0, 0, kWidth, kHeight);

    ContentViewModel *vm = m_s.viewModel;
    FloatingBarStatus *st = m_s.status;
    auto modeMaybeChanged = [this] {
        const BarDisplayMode mode = displayMode();
        if (mode != m_lastMode) {
            m_lastMode = mode;
            Q_EMIT displayModeChanged();
        }
    };
    auto busyChanged = [this, modeMaybeChanged] {
        modeMaybeChanged();
        updateClickThrough();
    };
    for (auto sig : {&ContentViewModel::isTranscribingChanged, &ContentViewModel::isActiveRecordingModeChanged,
                     &ContentViewModel::executedCommandIconChanged})
        connect(vm, sig, this, busyChanged);
    connect(vm, &ContentViewModel::isRecordingChanged, this, [this, busyChanged] {
        // A take shows the first step still missing, read as the take starts.
        if (m_s.viewModel->isRecording())
            m_s.status->refresh();
        recordingChanged();
        busyChanged();
    });
    connect(vm, &ContentViewModel::pendingWebCommandChanged, this, [this, modeMaybeChanged] {
        modeMaybeChanged();
        webCommandChanged();
    });
    for (auto sig : {&FloatingBarStatus::flashChanged, &FloatingBarStatus::isInsertingChanged,
                     &FloatingBarStatus::isOnNotchChanged, &FloatingBarStatus::isDemoingChanged,
                     &FloatingBarStatus::missingAccessChanged, &FloatingBarStatus::isSignedOutChanged,
                     &FloatingBarStatus::isServiceUnreachableChanged})
        connect(st, sig, this, busyChanged);
    m_wasRecording = vm->isRecording();
    m_hadWebCommand = vm->pendingWebCommand().has_value();
    m_lastEmail = vm->userEmail();
    // A changed e-mail is checked at once with a fresh read of the token.
    connect(vm, &ContentViewModel::userEmailChanged, this, [this] {
        const QString email = m_s.viewModel->userEmail();
        if (email == m_lastEmail)
            return;
        m_lastEmail = email;
        m_s.status->sessionChanged();
    });
    // The accessibility bus's answer arrives in the background.
    connect(vm, &ContentViewModel::accessibilityGrantedChanged, this, [this] { m_s.status->refresh(); });
    m_s.status->refresh();
    m_lastMode = displayMode();
}

FloatingBarController::~FloatingBarController()
{
    cancel(m_hoverTimer);
    cancel(m_focusWatchdog);
}

void FloatingBarController::cancel(Scheduler::TimerId &id)
{
    if (id)
        m_s.scheduler->cancel(id);
    id = 0;
}

bardisplaymode::Inputs FloatingBarController::displayInputs() const
{
    const ContentViewModel &vm = *m_s.viewModel;
    const FloatingBarStatus &st = *m_s.status;
    bardisplaymode::Inputs in;
    in.pendingWebCommand = vm.pendingWebCommand().has_value();
    in.executedCommandIcon = !vm.executedCommandIcon().isEmpty();
    in.isActiveRecordingMode = vm.isActiveRecordingMode();
    in.isRecording = vm.isRecording();
    in.isTranscribing = vm.isTranscribing();
    in.barStandsAside = st.barStandsAside();
    in.isSignedOut = st.isSignedOut();
    in.missingAccess = st.missingAccess();
    in.isInserting = st.isInserting();
    in.flash = st.flash();
    in.isDemoing = st.isDemoing();
    return in;
}

BarDisplayMode FloatingBarController::displayMode() const
{
    return bardisplaymode::derive(displayInputs());
}

bool FloatingBarController::wantsKeyboardFocus() const
{
    return m_s.viewModel->pendingWebCommand().has_value();
}

QRectF FloatingBarController::visiblePillRect() const
{
    const ContentViewModel &vm = *m_s.viewModel;
    const FloatingBarStatus &st = *m_s.status;
    barcontent::PillInputs in;
    in.pendingWebCommand = vm.pendingWebCommand().has_value();
    in.activeModeOrCommandIcon = vm.isActiveRecordingMode() || !vm.executedCommandIcon().isEmpty();
    in.barStandsAside = st.barStandsAside();
    in.needsFirstStep = st.needsFirstStep();
    in.busy = vm.isRecording() || vm.isTranscribing() || st.isInserting() || st.flash() == TakeFlash::LimitReached;
    in.isSignedOut = st.isSignedOut();
    in.missingAccess = st.missingAccess().has_value();
    in.serviceUnreachable = st.isServiceUnreachable();
    return barcontent::visiblePillRect(in, m_frame.size());
}

QRectF FloatingBarController::inputRect() const
{
    if (m_isDragging)
        return QRectF(QPointF(0, 0), m_frame.size());
    return visiblePillRect();
}

std::optional<QRectF> FloatingBarController::defaultFrame() const
{
    std::optional<ScreenInfo> screen = m_s.screens->screenUnderPointer();
    if (!screen)
        screen = m_s.screens->mainScreen();
    if (!screen)
        return std::nullopt;
    const QRectF v = screen->visibleFrame;
    return QRectF(v.center().x() - kWidth / 2, v.y() + 40, kWidth, kHeight);
}

void FloatingBarController::showBar()
{
    std::optional<ScreenInfo> screen = m_s.screens->screenUnderPointer();
    if (!screen)
        screen = m_s.screens->mainScreen();
    if (screen && !screen->visibleFrame.contains(m_frame.topLeft())) {
        cancel(m_hoverTimer);
        m_isHoverExpanded = false;
        m_preHoverFrame.reset();
        m_restSize.reset();
        const QRectF v = screen->visibleFrame;
        m_frame = QRectF(v.center().x() - kWidth / 2, v.y() + 40, kWidth, kHeight);
        Q_EMIT frameRequested(m_frame, 0);
    }
    m_visible = true;
    Q_EMIT showRequested(wantsKeyboardFocus());
    updateClickThrough();
}

void FloatingBarController::updateClickThrough()
{
    const QRectF input = inputRect();
    if (input != m_lastInput) {
        m_lastInput = input;
        Q_EMIT inputRectChanged();
    }
}

void FloatingBarController::pointerInside(bool inside)
{
    setHovering(inside || m_isDragging);
}

void FloatingBarController::setHovering(bool inside)
{
    if (m_isHovering == inside)
        return;
    m_isHovering = inside;
    m_s.status->setHovered(inside);
    if (inside) {
        startHoverTimer();
    } else {
        cancel(m_hoverTimer);
        collapseHover();
    }
    updateCursor();
}

void FloatingBarController::updateCursor()
{
    Cursor c = Cursor::Arrow;
    if (m_isDragging)
        c = Cursor::ClosedHand;
    else if (m_isHovering)
        c = m_s.status->needsFirstStep() ? Cursor::PointingHand : Cursor::OpenHand;
    m_cursor = c;
    Q_EMIT cursorChanged();
}

void FloatingBarController::startHoverTimer()
{
    cancel(m_hoverTimer);
    QPointer<FloatingBarController> self(this);
    m_hoverTimer = m_s.scheduler->schedule(kHoverDelayMs, this, [self] {
        if (!self)
            return;
        self->m_hoverTimer = 0;
        self->expandOnHover();
    });
}

void FloatingBarController::expandOnHover()
{
    if (m_isDragging || m_isHoverExpanded)
        return;
    m_preHoverFrame = m_frame;
    m_isHoverExpanded = true;
    const QSizeF grown(m_frame.width() * 1.05, m_frame.height() * 1.05);
    m_frame = QRectF(m_frame.x() - (grown.width() - m_frame.width()) / 2,
                     m_frame.y() - (grown.height() - m_frame.height()) / 2, grown.width(), grown.height());
    Q_EMIT frameRequested(m_frame, kHoverAnimationMs);
}

void FloatingBarController::collapseHover()
{
    if (m_isDragging || !m_isHoverExpanded || !m_preHoverFrame)
        return;
    m_frame = *m_preHoverFrame;
    m_isHoverExpanded = false;
    m_preHoverFrame.reset();
    Q_EMIT frameRequested(m_frame, kHoverAnimationMs);
}

void FloatingBarController::mousePressed(QPointF windowPos, QPointF globalPos)
{
    m_mouseDownTime = m_s.clock->monotonicMs();
    m_mouseDownLocation = windowPos;
    if (!visiblePillRect().contains(windowPos))
        return;
    m_isDragging = true;
    cancel(m_hoverTimer);
    // A grown bar keeps its size while it moves and returns to its rest size
    // when the press ends, so the next hover grows it from there again.
    if (m_isHoverExpanded && m_preHoverFrame)
        m_restSize = m_preHoverFrame->size();
    m_isHoverExpanded = false;
    m_preHoverFrame.reset();
    m_dragStartLocation = globalPos;
    m_windowStartLocation = m_frame.topLeft();
    Q_EMIT alphaRequested(0.9, 100);
    updateCursor();
    updateClickThrough();
}

void FloatingBarController::mouseDragged(QPointF globalPos)
{
    if (!m_isDragging)
        return;
    const QPointF origin = globalPos - m_dragStartLocation + m_windowStartLocation;
    m_frame.moveTopLeft(origin);
    Q_EMIT frameRequested(m_frame, 0);
}

void FloatingBarController::mouseReleased(QPointF windowPos)
{
    if (m_mouseDownTime
        && barcontent::isClick(m_s.clock->monotonicMs() - *m_mouseDownTime,
                               QLineF(windowPos, m_mouseDownLocation).length())) {
        FloatingBarStatus &st = *m_s.status;
        switch (barcontent::clickAction(st.flash(), st.isOnNotch(), st.isSignedOut(), st.missingAccess().has_value())) {
        case barcontent::ClickAction::OpenUpgrade:
            st.clearFlash();
            if (m_s.openUpgradePage)
                m_s.openUpgradePage();
            break;
        case barcontent::ClickAction::SignIn:
            if (m_s.showSignInPrompt)
                m_s.showSignInPrompt();
            else
                verboseLog(QStringLiteral("[FloatingBarController] sign-in prompt not available"));
            break;
        case barcontent::ClickAction::OpenPermissions:
            if (m_s.openPermissionsSettings)
                m_s.openPermissionsSettings();
            else
                verboseLog(QStringLiteral("[FloatingBarController] permission settings not available"));
            break;
        case barcontent::ClickAction::None:
            break;
        }
    }
    m_isDragging = false;
    if (m_restSize) {
        const QPointF centre = m_frame.center();
        m_frame.setSize(*m_restSize);
        m_frame.moveCenter(centre);
        m_restSize.reset();
        Q_EMIT frameRequested(m_frame, kHoverAnimationMs);
    }
    Q_EMIT alphaRequested(1.0, 200);
    updateCursor();
    updateClickThrough();
    m_mouseDownTime.reset();
}

void FloatingBarController::recordingChanged()
{
    const bool recording = m_s.viewModel->isRecording();
    if (recording && !m_wasRecording)
        m_s.status->clearFlash();
    m_wasRecording = recording;
}

void FloatingBarController::webCommandChanged()
{
    const bool pending = m_s.viewModel->pendingWebCommand().has_value();
    if (pending == m_hadWebCommand && !pending)
        return;
    m_hadWebCommand = pending;
    updateClickThrough();
    if (pending) {
        Q_EMIT showRequested(true);
        m_s.focus->requestFocus(FloatingBarFocusCoordinator::Field::WebCommandInput);
        startFocusWatchdog();
    } else {
        m_s.focus->fieldDidBlur(FloatingBarFocusCoordinator::Field::WebCommandInput);
        stopFocusWatchdogIfIdle();
    }
}

void FloatingBarController::startFocusWatchdog()
{
    cancel(m_focusWatchdog);
    QPointer<FloatingBarController> self(this);
    m_focusWatchdog = m_s.scheduler->schedule(kFocusWatchdogMs, this, [self] {
        if (!self)
            return;
        self->m_focusWatchdog = 0;
        self->focusWatchdogTick();
        if (self && self->m_s.viewModel->pendingWebCommand())
            self->startFocusWatchdog();
    });
}

void FloatingBarController::stopFocusWatchdogIfIdle()
{
    if (m_s.viewModel->pendingWebCommand())
        return;
    cancel(m_focusWatchdog);
}

void FloatingBarController::focusWatchdogTick()
{
    if (!m_s.viewModel->pendingWebCommand()) {
        stopFocusWatchdogIfIdle();
        return;
    }
    if (!m_visible)
        return;
    if (m_s.applicationActive && !m_s.applicationActive()) {
        // Not the key window while another application has the keyboard: ask
        // again, and leave the field alone this tick.
        Q_EMIT showRequested(true);
        return;
    }
    m_s.focus->reassertFocus();
}

void FloatingBarController::becameKey()
{
    if (wantsKeyboardFocus() && m_s.focus->lastFocusedField())
        m_s.focus->reassertFocus();
}

#include "moc_FloatingBarController.cpp"
