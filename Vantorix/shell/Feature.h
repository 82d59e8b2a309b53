#pragma once
// One subsystem's part in the tray application's life: what it starts at its
// launch step, what it stops at its quit step, whether the updater must wait
// for it, and its name in the log. The program lists its features in launch
// order in one place (app/Features.cpp); the application delegate runs each
// at its steps (shell/FeatureList.h).

#include <QString>

// The launch's steps where features start. The first four run within the
// launch itself, in this order; the others wait for the event loop: the first
// turn runs FirstOnTheEventLoop, starts the session check and runs
// LastOnTheEventLoop; AfterSessionCheck follows the session check's answer,
// and TurnAfterSessionCheck the turn after that.
enum class LaunchStep {
    None, // starts nothing
    BeforeStatusItem, // first, before the status item is made
    WithViewModel, // once the dictation pipeline's view model is made
    AfterViewModelCallbacks, // once the view model's callbacks are connected
    AtTheEnd, // after the floating bar and the desktop window, before the launch is done
    FirstOnTheEventLoop,
    LastOnTheEventLoop,
    AfterSessionCheck,
    TurnAfterSessionCheck,
};

// The quit's steps where features stop, in the order the quit reaches them;
// the visible parts (popover, bar, status item, keys) have gone before.
enum class QuitStep {
    None, // stops nothing
    BeforeTheTake, // before the take in progress is dealt with
    TheTake, // the take in progress (the delegate cancels it right after)
    AfterTheTake, // the background services the take used
    AfterTheNotices, // once the toast cards and the notices are let go
};

class Feature {
public:
    // The updater's two questions: a feature that records (or sends what it
    // recorded) holds an update back as a take does; a busy one holds back
    // an update that would restart the application.
    enum class Busy { No, Busy, Recording };

    virtual ~Feature() = default;
    // Its name in the log: "Launch: <name>", "Quit: <name>".
    virtual QString name() const = 0;
    virtual void start() {}
    virtual void stop() {}
    // False: nothing to stop this time, the quit step is skipped without a line.
    virtual bool hasSomethingToStop() const { return true; }
    virtual Busy busy() const { return Busy::No; }
};
