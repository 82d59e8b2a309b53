#include "floatingbar/ScreenGlowController.h"

#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/TakeDisplayFeed.h"
#include "floatingbar/TakeSurfaceFacts.h"
#include "pipeline/ContentViewModel.h"

#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"

#include <cmath>

namespace {
constexpr qint64 kGlowOrderOutMs = 450;
constexpr qint64 kTickMs = 33;
} // namespace

ScreenGlowController::Derived ScreenGlowController::derivePhase(const TakeDisplayState &s, bool isDemoing)
{
    if (s.activeMode)
        return {};
    if (s.recording)
        return {s.keyReleased ? ScreenGlowPhase::Working : ScreenGlowPhase::Listening, false};
    if (s.transcribing || s.inserting)
        return {ScreenGlowPhase::Working, false};
    if (isDemoing)
        return {ScreenGlowPhase::Listening, true};
    return {};
}

double ScreenGlowController::breathingLevel(double t)
{
    return std::abs(std::sin(2.6 * t)) * 0.45 + 0.3;
}

double ScreenGlowController::referenceSeconds(const QDateTime &now)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(now)) / 1000.0;
}

ScreenGlowController::ScreenGlowController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.status && m_s.screens && m_s.defaults && m_s.clock && m_s.scheduler && m_s.makePanel);
}

ScreenGlowController::~ScreenGlowController()
{
    cancel(m_hideWork);
    cancel(m_orderOutWork);
    cancel(m_levelTimer);
}

void ScreenGlowController::cancel(Scheduler::TimerId &id)
{
    if (id)
        m_s.scheduler->cancel(id);
    id = 0;
}

void ScreenGlowController::attach(ContentViewModel *viewModel)
{
    if (m_viewModel || !viewModel)
        return;
    m_viewModel = viewModel;
    m_feed = std::make_unique<TakeDisplayFeed>(*viewModel, *m_s.status);
    connect(m_feed.get(), &TakeDisplayFeed::stateDelivered, this, &ScreenGlowController::update);
    connect(m_feed.get(), &TakeDisplayFeed::demoingDelivered, this, &ScreenGlowController::setDemoing);
}

void ScreenGlowController::update(const TakeDisplayState &state)
{
    m_last = state;
    refresh();
}

void ScreenGlowController::setDemoing(bool demoing)
{
    m_isDemoing = demoing;
    refresh();
}

void ScreenGlowController::refresh()
{
    const Derived d = derivePhase(m_last, m_isDemoing);
    m_isDemo = d.demo;
    const bool webCommand = m_viewModel && m_viewModel->pendingWebCommand().has_value();
    const bool commandIcon = m_viewModel && !m_viewModel->executedCommandIcon().isEmpty();
    if (webCommand || commandIcon || !d.phase
        || floatingbarplacement::current(*m_s.defaults) != FloatingBarPlacement::Glow) {
        scheduleHide();
        return;
    }
    std::optional<QRectF> screen;
    if (m_model.isOn() && m_panel) {
        // The screen the panel is on: the one holding its centre.
        const QPointF c = m_panel->frame().center();
        for (const ScreenInfo &s : m_s.screens->screens())
            if (s.frame.contains(c))
                screen = s.frame;
    } else if (const auto main = m_s.screens->mainScreen()) {
        screen = main->frame;
    } else if (!m_s.screens->screens().isEmpty()) {
        screen = m_s.screens->screens().first().frame;
    }
    if (!screen) {
        scheduleHide();
        return;
    }
    show(*d.phase, *screen);
}

void ScreenGlowController::show(ScreenGlowPhase phase, const QRectF &screen)
{
    cancel(m_hideWork);
    cancel(m_orderOutWork);
    if (!m_panel) {
        m_panel = m_s.makePanel(*this);
        m_panel->setIgnoresMouseEvents(true);
    }
    m_model.setPhase(phase);
    m_model.setChat(m_viewModel && TakeSurfaceFacts::read(*m_viewModel).isChat());
    if (m_panel->frame() != screen || !m_panel->isVisible())
        m_panel->setFrame(screen);
    m_panel->orderFrontRegardless();
    startLevelTimer();
    if (!m_model.isOn()) {
        QPointer<ScreenGlowController> self(this);
        m_s.scheduler->schedule(0, this, [self] {
            if (self && !self->m_hideWork && self->m_panel && self->m_panel->isVisible())
                self->m_model.setOn(true);
        });
    }
}

void ScreenGlowController::scheduleHide()
{
    if (!m_model.isOn() && (!m_panel || !m_panel->isVisible()))
        return;
    if (m_hideWork)
        return;
    QPointer<ScreenGlowController> self(this);
    m_hideWork = m_s.scheduler->schedule(0, this, [self] {
        if (!self)
            return;
        self->m_hideWork = 0;
        self->hide(false);
    });
}

void ScreenGlowController::hide(bool immediately)
{
    cancel(m_hideWork);
    m_model.setOn(false);
    cancel(m_levelTimer);
    if (!m_panel)
        return;
    if (immediately) {
        cancel(m_orderOutWork);
        m_panel->orderOut();
        return;
    }
    cancel(m_orderOutWork);
    QPointer<ScreenGlowController> self(this);
    m_orderOutWork = m_s.scheduler->schedule(kGlowOrderOutMs, this, [self] {
        if (!self)
            return;
        self->m_orderOutWork = 0;
        if (!self->m_model.isOn() && !self->m_hideWork && self->m_panel)
            self->m_panel->orderOut();
    });
}

void ScreenGlowController::startLevelTimer()
{
    if (m_levelTimer)
        return;
    QPointer<ScreenGlowController> self(this);
    m_levelTimer = m_s.scheduler->schedule(kTickMs, this, [self] {
        if (!self)
            return;
        self->m_levelTimer = 0;
        self->tickLevel();
        self->startLevelTimer();
    });
}

void ScreenGlowController::tickLevel()
{
    double target = 0;
    if (m_isDemo)
        target = breathingLevel(referenceSeconds(m_s.clock->now()));
    else if (m_model.phase() == ScreenGlowPhase::Listening)
        target = m_viewModel ? double(m_viewModel->audioLevel()) : 0.0;
    target = std::clamp(target, 0.0, 1.0);
    const double level = m_model.level();
    const double next = level + (target - level) * 0.3;
    if (std::abs(next - level) > 0.002)
        m_model.setLevel(next);
}

#include "moc_ScreenGlowController.cpp"
