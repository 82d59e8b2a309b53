#pragma once
#include "platform/FrontmostApplication.h"

#include <QList>
#include <QMutex>

// A desktop of applications in memory. Tests launch and quit applications,
// bring one to the front and see what was activated.
class MemoryFrontmostApplication : public FrontmostApplication {
public:
    bool isAvailable() const override { return true; }
    std::optional<RunningApplication> frontmost() const override;
    bool isRunning(qint64 pid) const override;
    // Brings a running application to the front unless activation is refused.
    bool activate(const RunningApplication &application) override;

    // Test controls.
    void launch(const RunningApplication &application);
    void quit(qint64 pid);
    // 0: no application is frontmost.
    void setFrontmost(qint64 pid);
    void setActivationRefused(bool refused);
    void reset();
    QList<qint64> activations() const;
    std::optional<RunningApplication> application(qint64 pid) const;

private:
    mutable QMutex m_mutex;
    QList<RunningApplication> m_apps;
    qint64 m_frontmost = 0;
    bool m_refuse = false;
    QList<qint64> m_activations;
};
