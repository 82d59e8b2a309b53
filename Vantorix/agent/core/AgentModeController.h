#pragma once
// The hands-free voice agent's mode, as far as the rest of the program asks
// about it: whether it is active (also as a process-wide flag that needs no
// reference to the controller) and the way out of it. The shell gives it the
// dictation view model at launch; the voice agent's own cycle (listening,
// thinking, speaking) enters the mode through setActive().

#include <QObject>
#include <QPointer>

class AgentModeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ isActive NOTIFY isActiveChanged)
public:
    explicit AgentModeController(QObject *parent = nullptr);
    ~AgentModeController() override;

    // The dictation view model (weak; set by the shell at launch).
    QPointer<QObject> viewModel;

    bool isActive() const { return m_active; }
    // True while agent mode is active in this process.
    static bool isEngaged();

    void setActive(bool active);
    // Leaves agent mode; nothing happens when it is not active.
    void deactivate();

Q_SIGNALS:
    void isActiveChanged(bool active);
    // The mode was left through deactivate(): listening, the take, speech and
    // the panel stop.
    void deactivated();

private:
    bool m_active = false;
};
