#pragma once
// The sibling reader application as this program's reader sees it: whether it
// runs (it owns the session bus name kSiblingName) and whether its own reader
// is on (its "ScreenReaderEnabled" property; none when it cannot be read,
// which counts as on). Told when the sibling starts, quits or its answer
// changes, on the main thread.
//
// Implementations: memory/MemoryReaderBus (tests) and linux/DBusReaderBus.

#include <QObject>

#include <optional>

class ReaderBus : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kSiblingName = "marrowfen.vellumtide";
    static constexpr const char *kPath = "/marrowfen/ScreenReader";
    static constexpr const char *kInterface = "marrowfen.ScreenReader";
    static constexpr const char *kEnabledProperty = "ScreenReaderEnabled";

    using QObject::QObject;
    virtual bool siblingRunning() const = 0;
    virtual std::optional<bool> siblingReaderEnabled() const = 0;

Q_SIGNALS:
    void siblingChanged();
};

// Without a session bus: no sibling.
class NoReaderBus : public ReaderBus {
    Q_OBJECT
public:
    using ReaderBus::ReaderBus;
    bool siblingRunning() const override { return false; }
    std::optional<bool> siblingReaderEnabled() const override { return std::nullopt; }
};
