#include "floatingbar/views/IslandWindow.h"

#include "floatingbar/FloatingBarStatus.h"
#include "floatingbar/NotchIslandModel.h"
#include "floatingbar/ScreenGlowController.h"
#include "floatingbar/TakeSurfaceFacts.h"
#include "floatingbar/views/SurfaceWindow.h"
#include "pipeline/ContentViewModel.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace {
constexpr double kOpenSeconds = 0.38;

// A spring of damping fraction 0.74 settling within the response time.
double spring(double x)
{
    if (x >= 1)
        return 1;
    if (x <= 0)
        return 0;
    const double zeta = 0.74, w = 2 * M_PI / 0.6;
    const double t = x * 0.9;
    const double wd = w * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * w * t) * (std::cos(wd * t) + zeta * w / wd * std::sin(wd * t));
}
} // namespace

IslandWindow::IslandWindow(Services services) : m_s(std::move(services)), m_meter(LevelMeter::Kind::Bar, m_s.meterSeed)
{
    Q_ASSERT(m_s.model && m_s.viewModel && m_s.status && m_s.screens && m_s.surfaces && m_s.clock);
    surfacewindow::configure(this, false);
    setWindowTitle(QStringLiteral("Vantorix island"));
    m_meterTimer = new QTimer(this);
    m_meterTimer->setInterval(80);
    connect(m_meterTimer, &QTimer::timeout, this, &IslandWindow::stepMeter);
    m_displayLink = new QTimer(this);
    m_displayLink->setInterval(16);
    connect(m_displayLink, &QTimer::timeout, this, [this] {
        update();
        // While it opens or closes its outline moves with it.
        if (std::abs(openness() - m_shapedOpenness) > 0.005)
            applyShape();
        updateTimers();
    });
    connect(m_s.model, &NotchIslandModel::changed, this, &IslandWindow::modelChanged);
    connect(m_s.status, &FloatingBarStatus::isKeyReleasedChanged, this, [this] { update(); });
    m_lastOpen = m_s.model->isOpen();
    m_openFrom = m_lastOpen ? 1 : 0;
    m_lastPhase = m_s.model->phase();
    m_meter.appear(5);
}

IslandWindow::~IslandWindow() = default;

QRectF IslandWindow::frame() const
{
    return surfacewindow::fromWindowSystem(m_s.screens->space(), geometry());
}

void IslandWindow::setFrame(const QRectF &f)
{
    setGeometry(surfacewindow::toWindowSystem(m_s.screens->space(), f));
    applyShape();
    update();
}

void IslandWindow::orderFrontRegardless()
{
    if (!QWidget::isVisible())
        show();
    raise();
}

void IslandWindow::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouse = ignores;
    applyShape();
}

bool IslandWindow::isOnScreen() const
{
    return QWidget::isVisible() && m_s.surfaces->isViewable(quintptr(winId()));
}

void IslandWindow::applyShape()
{
    m_shapedOpenness = openness();
    surfacewindow::applyShape(this, *m_s.surfaces, m_ignoresMouse ? QRegion() : QRegion(rect()), [this] {
        // What the island draws now, at full opacity.
        QImage picture = surfacewindow::clearPicture(this);
        {
            QPainter p(&picture);
            islandpainter::paint(p, width(), scene(), m_meter);
        }
        return surfacewindow::drawnRegion(picture);
    });
}

double IslandWindow::openness() const
{
    const double target = m_s.model->isOpen() ? 1 : 0;
    const double x = double(m_s.clock->monotonicMs() - m_openChangedAt) / 1000.0 / kOpenSeconds;
    return m_openFrom + (target - m_openFrom) * spring(x);
}

islandpainter::IslandScene IslandWindow::scene() const
{
    const NotchIslandModel &m = *m_s.model;
    islandpainter::IslandScene s;
    s.phase = m.phase();
    s.openness = std::clamp(openness(), 0.0, 1.05);
    s.keyReleased = m_s.status->isKeyReleased();
    if (!m.isDemo())
        s.level = double(m_s.viewModel->audioLevel());
    const TakeSurfaceFacts take = TakeSurfaceFacts::read(*m_s.viewModel);
    s.recordingMode = take.recordingMode;
    s.translationTarget = take.translationTarget;
    s.elapsedSeconds = m.takeStarted().secsTo(m_s.clock->now());
    s.referenceSeconds = ScreenGlowController::referenceSeconds(m_s.clock->now());
    s.writingSeconds = double(m_s.clock->monotonicMs() - m_phaseSince) / 1000.0;
    s.meterMs = m_s.clock->monotonicMs();
    s.size = islandpainter::sizes(m.notch() ? std::optional<double>(m.notch()->notchWidth) : std::nullopt,
                                  m.notch() ? std::optional<double>(m.notch()->height) : std::nullopt, m.phase());
    return s;
}

void IslandWindow::modelChanged()
{
    if (m_s.model->isOpen() != m_lastOpen) {
        m_openFrom = std::clamp(openness(), 0.0, 1.0);
        m_lastOpen = m_s.model->isOpen();
        m_openChangedAt = m_s.clock->monotonicMs();
        if (m_lastOpen)
            m_meter.appear(5);
    }
    if (m_s.model->phase() != m_lastPhase) {
        m_lastPhase = m_s.model->phase();
        m_phaseSince = m_s.clock->monotonicMs();
        applyShape();
    }
    updateTimers();
    update();
}

void IslandWindow::stepMeter()
{
    const ContentViewModel &vm = *m_s.viewModel;
    double level = double(vm.audioLevel());
    if (m_s.model->isDemo())
        level = LevelMeter::simulatedLevel(ScreenGlowController::referenceSeconds(m_s.clock->now()));
    // The display link runs with the meter and paints the bars' ease.
    m_meter.step(level, vm.visualizationVolatility(), vm.visualizationDamping(), m_s.clock->monotonicMs());
    update();
}

void IslandWindow::updateTimers()
{
    const bool shown = QWidget::isVisible();
    const bool meter = shown && m_s.model->isOpen()
        && (m_s.model->phase() == NotchIslandPhase::Listening || m_s.model->phase() == NotchIslandPhase::Writing);
    if (meter != m_meterTimer->isActive())
        meter ? m_meterTimer->start() : m_meterTimer->stop();
    const bool moving = double(m_s.clock->monotonicMs() - m_openChangedAt) / 1000.0 < kOpenSeconds * 1.2;
    const bool link = shown && (moving || meter);
    if (link != m_displayLink->isActive())
        link ? m_displayLink->start() : m_displayLink->stop();
}

void IslandWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    islandpainter::paint(p, width(), scene(), m_meter);
}

void IslandWindow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && m_s.model->phase() == NotchIslandPhase::LimitReached && m_s.onOpenUpgrade)
        m_s.onOpenUpgrade();
}

void IslandWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_shownOnce) {
        m_shownOnce = true;
        surfacewindow::afterShow(this, *m_s.surfaces);
    }
    applyShape();
    updateTimers();
}

#include "moc_IslandWindow.cpp"
