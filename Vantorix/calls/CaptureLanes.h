#pragma once
// The two serial lanes a call capture works on: control (devices, the tap,
// the health check, the end) and data (blocks, the mixer, the file). Waiting
// goes one way only: the caller may wait on either, control on data, data on
// nothing. The lanes also run the capture's two repeating ticks: the writer
// on data every 0.2 s and the health check on control every 2 s.
//
// ThreadLanes runs them on two threads of their own; InlineLanes (tests) runs
// everything at once on the caller's thread and leaves the ticks to the test.

#include <QThread>

#include <functional>
#include <memory>

class CaptureLanes {
public:
    using Work = std::function<void()>;
    virtual ~CaptureLanes() = default;
    virtual void control(Work work) = 0;
    virtual void controlAndWait(Work work) = 0;
    virtual void data(Work work) = 0;
    virtual void dataAndWait(Work work) = 0;
    // Starts the repeating ticks (writer on data, health on control); stopped by stopTicks().
    virtual void startTicks(Work writer, Work health) = 0;
    virtual void stopWriterTick() = 0;
    virtual void stopHealthTick() = 0;
};

class InlineLanes : public CaptureLanes {
public:
    void control(Work work) override { work(); }
    void controlAndWait(Work work) override { work(); }
    void data(Work work) override { work(); }
    void dataAndWait(Work work) override { work(); }
    void startTicks(Work writer, Work health) override
    {
        m_writer = std::move(writer);
        m_health = std::move(health);
    }
    void stopWriterTick() override { m_writer = nullptr; }
    void stopHealthTick() override { m_health = nullptr; }
    // The test's hand on the ticks; false when the tick is stopped.
    bool tickWriter()
    {
        if (!m_writer)
            return false;
        auto w = m_writer;
        w();
        return true;
    }
    bool tickHealth()
    {
        if (!m_health)
            return false;
        auto h = m_health;
        h();
        return true;
    }

private:
    Work m_writer;
    Work m_health;
};

class ThreadLanes : public CaptureLanes {
public:
    ThreadLanes();
    ~ThreadLanes() override;
    void control(Work work) override;
    void controlAndWait(Work work) override;
    void data(Work work) override;
    void dataAndWait(Work work) override;
    void startTicks(Work writer, Work health) override;
    void stopWriterTick() override;
    void stopHealthTick() override;

private:
    struct Lane;
    std::unique_ptr<Lane> m_control;
    std::unique_ptr<Lane> m_data;
};
