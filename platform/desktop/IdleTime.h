#pragma once
// How long the user has given the desktop no input (keys, pointer).
//
// Implementations: linux/XScreenSaverIdleTime (the X server's screen-saver
// extension) and NoIdleTime (no display, or a server without the extension,
// such as a Wayland session: the time is unknown).

#include <optional>

class IdleTime {
public:
    virtual ~IdleTime() = default;
    virtual bool isAvailable() const = 0;
    // Seconds since the last input; none when unknown. Cheap, any thread.
    virtual std::optional<double> secondsSinceInput() const = 0;
};

class NoIdleTime : public IdleTime {
public:
    bool isAvailable() const override { return false; }
    std::optional<double> secondsSinceInput() const override { return std::nullopt; }
};
