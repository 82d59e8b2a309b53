#pragma once
#include "platform/EventMonitorSource.h"

#include <QMap>
#include <QObject>
#include <functional>
#include <memory>

// A global event monitor source that exists only while a monitor is
// installed: the first addMonitor() opens the source (for XInput 2, a
// connection to the X server), removing the last monitor closes it, and a
// later addMonitor() opens a new one. A tool that is off most of the run
// keeps nothing open until it is used.
//
// When the last monitor goes from inside one of the source's own handlers,
// the source is closed once that delivery has returned (on the next turn of
// the event loop of this thread), never under its own feet. A source that
// cannot be opened (no display) makes addMonitor() answer 0; the next
// addMonitor() tries again.
class OnDemandEventMonitorSource : public EventMonitorSource {
public:
    using Opener = std::function<std::unique_ptr<EventMonitorSource>()>;

    explicit OnDemandEventMonitorSource(Opener open);
    ~OnDemandEventMonitorSource() override;
    OnDemandEventMonitorSource(const OnDemandEventMonitorSource &) = delete;
    OnDemandEventMonitorSource &operator=(const OnDemandEventMonitorSource &) = delete;

    Token addMonitor(quint64 mask, Handler handler) override;
    void removeMonitor(Token token) override;

    // Whether a source is open now.
    bool isOpen() const { return m_source != nullptr; }

private:
    void closeWhenIdle();

    Opener m_open;
    std::unique_ptr<EventMonitorSource> m_source;
    // Our tokens to the open source's tokens.
    QMap<Token, Token> m_monitors;
    Token m_next = 0;
    int m_delivering = 0;
    std::unique_ptr<QObject> m_context; // for the deferred close
};
