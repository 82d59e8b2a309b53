#include "floatingbar/NotchIslandController.h"

#include "floatingbar/FloatingBarHaptics.h"
#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/NotchGeometry.h"
#include "floatingbar/TakeDisplayFeed.h"
#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"

#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"

namespace {
constexpr qint64 kIslandOrderOutMs = 450;
constexpr qint64 kVerifyMs = 50;

QString rectText(const QRectF &r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}
} // namespace

NotchIslandController::Derived NotchIslandController::derivePhase(const TakeDisplayState &s, bool isDemoing)
{
    if (s.activeMode)
        return {};
    if (s.recording)
        return {NotchIslandPhase::Listening, false};
    if (s.transcribing || s.inserting)
        return {NotchIslandPhase::Writing, false};
    if (s.flash == TakeFlash::Typed)
        return {NotchIslandPhase::Typed, false};
    if (s.flash == TakeFlash::LimitReached)
        return {NotchIslandPhase::LimitReached, false};
    if (isDemoing)
        return {NotchIslandPhase::Listening, true};
    return {};
}

NotchIslandController::NotchIslandController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_model(services.clock ? services.clock->now() : QDateTime())
{
    Q_ASSERT(m_s.status && m_s.screens && m_s.defaults && m_s.clock && m_s.scheduler && m_s.makePanel);
    m_model.setTakeStarted(m_s.clock->now());
}

NotchIslandController::~NotchIslandController()
{
    cancel(m_hideWork);
    cancel(m_orderOutWork);
}

void NotchIslandController::cancel(Scheduler::TimerId &id)
{
    if (id)
        m_s.scheduler->cancel(id);
    id = 0;
}

void NotchIslandController::log(const QString &line) const
{
    verboseLog(line);
}

void NotchIslandController::attach(ContentViewModel *viewModel)
{
    if (m_viewModel || !viewModel)
        return;
    m_viewModel = viewModel;
    m_feed = std::make_unique<TakeDisplayFeed>(*viewModel, *m_s.status);
    connect(m_feed.get(), &TakeDisplayFeed::stateDelivered, this, &NotchIslandController::update);
    connect(m_feed.get(), &TakeDisplayFeed::demoingDelivered, this, &NotchIslandController::setDemoing);
}

void NotchIslandController::setDemoing(bool demoing)
{
    m_isDemoing = demoing;
    update(m_last);
}

void NotchIslandController::update(const TakeDisplayState &s)
{
    m_last = s;
    if (s.recording != m_wasRecording) {
        m_wasRecording = s.recording;
        if (m_s.haptics)
            m_s.haptics->perform(s.recording ? NotchIslandPhase::Listening : NotchIslandPhase::Writing);
        if (s.recording) {
            m_model.setTakeStarted(m_s.clock->now());
            m_windowsReplaced = 0;
        } else {
            m_s.status->setKeyReleased(false);
        }
    }
    if (!s.flash) {
        m_lastFlash.reset();
    } else if (!(m_lastFlash && *m_lastFlash == *s.flash)) {
        m_lastFlash = s.flash;
        if (m_s.haptics)
            m_s.haptics->perform(*s.flash == TakeFlash::Typed ? NotchIslandPhase::Typed
                                                              : NotchIslandPhase::LimitReached);
    }

    const Derived d = derivePhase(s, m_isDemoing);
    if (d.demo && !m_model.isDemo())
        m_model.setTakeStarted(m_s.clock->now());
    m_model.setDemo(d.demo);

    if (m_viewModel && (m_viewModel->pendingWebCommand() || !m_viewModel->executedCommandIcon().isEmpty())) {
        noteSkip(d.phase, true);
        scheduleClose();
        return;
    }
    if (!d.phase || floatingbarplacement::current(*m_s.defaults) != FloatingBarPlacement::Notch) {
        noteSkip(d.phase, false);
        scheduleClose();
        return;
    }
    std::optional<NotchGeometry> notch;
    if (m_model.isOpen() && m_model.notch())
        notch = m_model.notch();
    else
        notch = NotchGeometry::current(*m_s.screens);
    if (!notch) {
        noteSkip(d.phase, false);
        scheduleClose();
        return;
    }
    m_lastSkipReason.reset();
    show(*d.phase, *notch);
}

void NotchIslandController::show(NotchIslandPhase phase, const NotchGeometry &notch)
{
    cancel(m_hideWork);
    cancel(m_orderOutWork);
    if (!m_viewModel) {
        log(QStringLiteral("[NotchIslandController] take not shown at the island: the app's state is gone"));
        return;
    }
    if (!m_panel)
        m_panel = m_s.makePanel(*this);
    m_model.setPhase(phase);
    m_panel->setIgnoresMouseEvents(phase != NotchIslandPhase::LimitReached);
    if (!m_model.notch() || *m_model.notch() != notch || !m_panel->isVisible()) {
        m_model.setNotch(notch);
        const double w = notch.notchWidth + 220;
        const double top = notch.screenFrame.y() + notch.screenFrame.height();
        m_panel->setFrame(
            QRectF(notch.screenFrame.center().x() - w / 2, top - notch.height - 16, w, notch.height + 16));
    }
    const bool wasVisible = m_panel->isVisible();
    m_panel->orderFrontRegardless();
    if (m_panel->isVisible() && !wasVisible) {
        log(QStringLiteral("[NotchIslandController] open at the notch (%1)")
                .arg(m_model.isDemo() ? QStringLiteral("example") : notchIslandPhaseName(phase)));
        QPointer<NotchIslandController> self(this);
        FloatingPanel *p = m_panel.get();
        m_s.scheduler->schedule(kVerifyMs, this, [self, p] {
            if (self)
                self->verifyOnScreen(p);
        });
    } else if (!m_panel->isVisible()) {
        log(QStringLiteral("[NotchIslandController] the island's window did not come on screen (frame %1)")
                .arg(rectText(m_panel->frame())));
    }
    m_s.status->setOnNotch(true);
    if (!m_model.isOpen()) {
        QPointer<NotchIslandController> self(this);
        m_s.scheduler->schedule(0, this, [self] {
            if (self && !self->m_hideWork && self->m_panel && self->m_panel->isVisible())
                self->m_model.setOpen(true);
        });
    }
}

void NotchIslandController::scheduleClose()
{
    if (!m_model.isOpen() && (!m_panel || !m_panel->isVisible())) {
        m_s.status->setOnNotch(false);
        return;
    }
    if (m_hideWork)
        return;
    QPointer<NotchIslandController> self(this);
    m_hideWork = m_s.scheduler->schedule(0, this, [self] {
        if (!self)
            return;
        self->m_hideWork = 0;
        self->close(false);
    });
}

void NotchIslandController::close(bool immediately)
{
    cancel(m_hideWork);
    cancel(m_orderOutWork);
    m_model.setOpen(false);
    m_s.status->setOnNotch(false);
    if (!m_panel)
        return;
    if (immediately) {
        m_panel->orderOut();
        return;
    }
    QPointer<NotchIslandController> self(this);
    FloatingPanel *p = m_panel.get();
    m_orderOutWork = m_s.scheduler->schedule(kIslandOrderOutMs, this, [self, p] {
        if (!self || self->m_model.isOpen() || self->m_hideWork)
            return;
        self->m_orderOutWork = 0;
        if (self->m_panel.get() == p)
            p->orderOut();
    });
}

void NotchIslandController::noteSkip(std::optional<NotchIslandPhase> phase, bool barHasCommand)
{
    if (!phase || floatingbarplacement::current(*m_s.defaults) != FloatingBarPlacement::Notch) {
        m_lastSkipReason.reset();
        return;
    }
    const QString reason = barHasCommand ? QStringLiteral("the bar has a command's input or icon")
                                         : QStringLiteral("the Island design shows as Floating on this screen: ")
            + NotchGeometry::describeScreens(*m_s.screens);
    if (m_lastSkipReason == reason)
        return;
    m_lastSkipReason = reason;
    log(QStringLiteral("[NotchIslandController] take not shown at the island: %1").arg(reason));
}

void NotchIslandController::verifyOnScreen(FloatingPanel *panel)
{
    if (!m_panel || m_panel.get() != panel || !panel->isVisible() || panel->isOnScreen() || !m_viewModel)
        return;
    if (m_windowsReplaced < 1) {
        ++m_windowsReplaced;
        log(QStringLiteral(
            "[NotchIslandController] the island's window was not on screen after it opened; it gets a new one"));
        m_panel->orderOut();
        m_panel->dispose();
        m_panel = m_s.makePanel(*this);
        update(m_last);
    } else {
        log(QStringLiteral("[NotchIslandController] the island's new window is not on screen either: %1")
                .arg(NotchGeometry::describeScreens(*m_s.screens)));
    }
}

void NotchIslandController::screensChanged()
{
    bool moved = false;
    if (m_model.isOpen() || (m_panel && m_panel->isVisible())) {
        if (m_model.notch()) {
            for (const ScreenInfo &s : m_s.screens->screens()) {
                const auto g = NotchGeometry::forScreen(s);
                if (g && *g == *m_model.notch())
                    return;
            }
        }
        moved = true;
    }
    close(true);
    if (m_panel) {
        m_panel->dispose();
        m_panel.reset();
    }
    update(m_last);
    if (moved)
        log(QStringLiteral("[NotchIslandController] screens changed and its notch moved or went: %1")
                .arg(NotchGeometry::describeScreens(*m_s.screens)));
}

void NotchIslandController::openUpgrade()
{
    m_s.status->clearFlash();
    if (m_s.openUpgradePage)
        m_s.openUpgradePage();
}

#include "moc_NotchIslandController.cpp"
