#pragma once
// Shows a take as a glow along the screen edges when the placement is "glow":
// derives the glow's phase, owns its click-through panel, fades it in and out,
// and samples the level 30 times a second while shown.
//
// Main thread only; delays and the level sampler on the injected Scheduler.

#include "floatingbar/FloatingPanel.h"
#include "floatingbar/ScreenGlowModel.h"
#include "floatingbar/ScreenGlowPhase.h"
#include "floatingbar/TakeDisplayState.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "pipeline/ContentViewModel.h"
class FloatingBarStatus;
class ScreenProvider;
class TakeDisplayFeed;
class UserDefaults;

class ScreenGlowController : public QObject {
    Q_OBJECT
public:
    struct Services {
        FloatingBarStatus *status = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        UserDefaults *defaults = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        std::function<std::unique_ptr<FloatingPanel>(ScreenGlowController &)> makePanel; // required
    };

    struct Derived {
        std::optional<ScreenGlowPhase> phase;
        bool demo = false;
    };
    static Derived derivePhase(const TakeDisplayState &state, bool isDemoing);
    // The demonstration's breathing level at t seconds since 2001-01-01 UTC.
    static double breathingLevel(double t);
    static double referenceSeconds(const QDateTime &now);

    explicit ScreenGlowController(Services services, QObject *parent = nullptr);
    ~ScreenGlowController() override;

    void attach(ContentViewModel *viewModel);
    ScreenGlowModel &model() { return m_model; }
    FloatingPanel *panel() const { return m_panel.get(); }
    bool levelTimerRunning() const { return m_levelTimer != 0; }

    void update(const TakeDisplayState &state);
    void setDemoing(bool demoing);
    void refresh();
    void screensChanged() { hide(true); }

private:
    void show(ScreenGlowPhase phase, const QRectF &screen);
    void scheduleHide();
    void hide(bool immediately);
    void startLevelTimer();
    void tickLevel();
    void cancel(Scheduler::TimerId &id);

    Services m_s;
    ScreenGlowModel m_model;
    std::unique_ptr<FloatingPanel> m_panel;
    QPointer<ContentViewModel> m_viewModel;
    std::unique_ptr<TakeDisplayFeed> m_feed;
    Scheduler::TimerId m_hideWork = 0;
    Scheduler::TimerId m_orderOutWork = 0;
    Scheduler::TimerId m_levelTimer = 0;
    TakeDisplayState m_last;
    bool m_isDemoing = false;
    bool m_isDemo = false;
};
