#pragma once
// Shows a take at the camera notch: derives the island's phase from the take
// state, decides whether the island shows or stands aside, owns the island's
// panel and its frame, opens and closes it with fixed delays, follows screen
// changes, replaces a panel the window system does not put on screen (once per
// take), plays the take's haptics and writes the island's log lines.
//
// Main thread only; delays on the injected Scheduler.

#include "floatingbar/FloatingPanel.h"
#include "floatingbar/NotchIslandModel.h"
#include "floatingbar/NotchIslandPhase.h"
#include "floatingbar/TakeDisplayState.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "pipeline/ContentViewModel.h"
class FloatingBarHaptics;
class FloatingBarStatus;
class ScreenProvider;
class TakeDisplayFeed;
class UserDefaults;

class NotchIslandController : public QObject {
    Q_OBJECT
public:
    struct Services {
        FloatingBarStatus *status = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        UserDefaults *defaults = nullptr; // required
        Clock *clock = nullptr; // required
        Scheduler *scheduler = nullptr; // required
        FloatingBarHaptics *haptics = nullptr; // unset: none
        // Makes a fresh island panel (its view draws this controller's model).
        std::function<std::unique_ptr<FloatingPanel>(NotchIslandController &)> makePanel; // required
        // The upgrade action's way to the desktop window; unset: only the flash clears.
        std::function<void()> openUpgradePage;
    };

    // The island's phase for a take state; none: nothing to show. `demo` tells
    // whether the phase comes from the demonstration.
    struct Derived {
        std::optional<NotchIslandPhase> phase;
        bool demo = false;
    };
    static Derived derivePhase(const TakeDisplayState &state, bool isDemoing);

    explicit NotchIslandController(Services services, QObject *parent = nullptr);
    ~NotchIslandController() override;

    // Connects the island to the take; a second call while a view model is
    // attached does nothing.
    void attach(ContentViewModel *viewModel);

    NotchIslandModel &model() { return m_model; }
    FloatingPanel *panel() const { return m_panel.get(); }
    ContentViewModel *viewModel() const { return m_viewModel; }
    int windowsReplacedThisTake() const { return m_windowsReplaced; }

    void update(const TakeDisplayState &state);
    void setDemoing(bool demoing);
    void screensChanged();
    void openUpgrade();

private:
    void show(NotchIslandPhase phase, const NotchGeometry &notch);
    void scheduleClose();
    void close(bool immediately);
    void noteSkip(std::optional<NotchIslandPhase> phase, bool barHasCommand);
    void verifyOnScreen(FloatingPanel *panel);
    void log(const QString &line) const;
    void cancel(Scheduler::TimerId &id);

    Services m_s;
    NotchIslandModel m_model;
    std::unique_ptr<FloatingPanel> m_panel;
    QPointer<ContentViewModel> m_viewModel;
    std::unique_ptr<TakeDisplayFeed> m_feed;
    Scheduler::TimerId m_hideWork = 0;
    Scheduler::TimerId m_orderOutWork = 0;
    std::optional<QString> m_lastSkipReason;
    bool m_wasRecording = false;
    std::optional<TakeFlash> m_lastFlash;
    TakeDisplayState m_last;
    bool m_isDemoing = false;
    int m_windowsReplaced = 0;
};
