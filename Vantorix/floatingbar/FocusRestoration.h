#pragma once
// Gives a chat input its keyboard focus back: when its window is active and no
// text input of that window holds the focus, the input that last had the
// focus (application-wide) takes it again; never while a popup of the program
// (a menu) has the keys. Triggers: the input losing focus
// (after 0.15 s), its window becoming active (after 0.05 s) and a 0.5 s
// watchdog while the input is shown. At most three restores start within a
// burst of 2 s; each is followed up twice, 0.18 s apart, until it takes.
//
// The widget side reports focus and window changes and answers the probe.
// Main thread only; time from the injected Clock and Scheduler.

#include "platform/Clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class FocusRestoration : public QObject {
    Q_OBJECT
public:
    // Popup: a popup window of the program (a menu) has the keys, over the input's window.
    enum class Responder { None, Window, TextInput, Other, Popup };

    // What the widget side answers about the input and its window.
    struct Probe {
        std::function<bool()> hasWindow;
        std::function<bool()> windowIsActive;
        std::function<Responder()> windowFocus; // what holds the focus in the input's window
        std::function<bool()> isFocused; // the input's own focus flag
        std::function<void(bool)> setFocused;
    };

    static constexpr qint64 kLostFocusDelayMs = 150;
    static constexpr qint64 kActivatedDelayMs = 50;
    static constexpr qint64 kWatchdogMs = 500;
    static constexpr qint64 kFollowUpMs = 180;
    static constexpr qint64 kBurstMs = 2000;
    static constexpr int kBurstLimit = 3;

    // The program's inputs that restore their focus: which of them most
    // recently gained it. The program has one, shared by all its inputs.
    struct Inputs {
        std::optional<QString> lastFocusedId;
    };

    FocusRestoration(QString id, Probe probe, Inputs &inputs, Clock &clock, Scheduler &scheduler,
                     QObject *parent = nullptr);
    ~FocusRestoration() override;

    // The input's identifier that most recently gained focus, program-wide.
    const std::optional<QString> &lastFocusedId() const { return m_inputs.lastFocusedId; }

    void focusChanged(bool focused);
    void windowActivationChanged(bool active);
    void appeared();
    void disappeared();

    void attemptRestore();
    bool allowRestore();
    int restoreCount() const { return m_restoreCount; }
    bool watchdogRunning() const { return m_watchdog != 0; }
    const QString &id() const { return m_id; }

private:
    void restoreFocus(int retries);
    void followUp(int retries);
    void scheduleAttempt(qint64 ms);
    void scheduleWatchdog();
    bool windowHasTextFocus() const;
    bool isActiveWithoutTextFocus() const;

    QString m_id;
    Probe m_probe;
    Inputs &m_inputs;
    Clock &m_clock;
    Scheduler &m_scheduler;
    Scheduler::TimerId m_watchdog = 0;
    int m_restoreCount = 0;
    std::optional<qint64> m_burstStartedAt; // monotonic ms; none: the distant past
    bool m_wasActive = false;
};
