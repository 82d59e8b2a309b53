#pragma once
// The notch island's panel: paints NotchIslandModel (with the view model's
// level and the status's released key) and takes clicks only when asked, in
// the limit-reached phase, where a click runs the upgrade action.

#include "floatingbar/FloatingPanel.h"
#include "floatingbar/LevelMeter.h"
#include "floatingbar/views/IslandPainter.h"

#include "platform/Clock.h"

#include <QWidget>
#include <functional>

class ContentViewModel;
class FloatingBarStatus;
class NotchIslandModel;
class QTimer;
class ScreenProvider;
class WindowSurfaces;

class IslandWindow : public QWidget, public FloatingPanel {
    Q_OBJECT
public:
    struct Services {
        NotchIslandModel *model = nullptr; // required
        ContentViewModel *viewModel = nullptr; // required
        FloatingBarStatus *status = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required
        Clock *clock = nullptr; // required
        std::function<void()> onOpenUpgrade;
        unsigned meterSeed = 7;
    };
    explicit IslandWindow(Services services);
    ~IslandWindow() override;

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void dispose() override { QWidget::hide(); }
    void setIgnoresMouseEvents(bool ignores) override;
    bool isOnScreen() const override;

    islandpainter::IslandScene scene() const;
    double openness() const;
    void stepMeter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void modelChanged();
    void applyShape();
    void updateTimers();

    Services m_s;
    LevelMeter m_meter;
    QTimer *m_meterTimer = nullptr;
    QTimer *m_displayLink = nullptr;
    bool m_ignoresMouse = true;
    bool m_lastOpen = false;
    double m_openFrom = 0;
    qint64 m_openChangedAt = -1000000;
    qint64 m_phaseSince = 0;
    NotchIslandPhase m_lastPhase = NotchIslandPhase::Listening;
    bool m_shownOnce = false;
    double m_shapedOpenness = -1; // the openness the outline was made at
};
