#pragma once
// The privacy permissions the application asks about: microphone, contacts,
// typing into other applications (the accessibility bus), automation and
// screen capture.
//
// Implementations: memory/MemoryPermissions (any state, set by tests) and
// linux/LinuxPermissions. On Linux the microphone needs no authorisation
// (always authorised), there is no address book (restricted), screen capture
// is open on X11, and automation is whether the display takes synthetic keys
// (XTest), which X11 grants without asking. Typing into other
// applications counts as allowed while the accessibility bus answers and
// reports itself enabled.
//
// Reads are cheap and never block: values that need a bus round trip are
// cached, refresh() asks again in the background, and changed() follows
// once any value differs from what was read before. Request completions run
// on the main thread, later.

#include <QObject>
#include <functional>
#include <optional>

class Permissions : public QObject {
    Q_OBJECT
public:
    // The numbering the permission screens use (0 … 3, 4: limited access).
    enum class Status { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3, Limited = 4 };
    using Completion = std::function<void(bool granted)>;

    explicit Permissions(QObject *parent = nullptr) : QObject(parent) {}

    virtual Status microphoneStatus() const = 0;
    virtual void requestMicrophoneAccess(Completion done) = 0;
    virtual Status contactsStatus() const = 0;
    virtual void requestContactsAccess(Completion done) = 0;
    // Never shows a prompt.
    virtual bool accessibilityTrusted() const = 0;
    // Whether accessibilityTrusted() is an answer yet: false only while its
    // first read is under way (changed() follows that read's answer, whatever
    // it is).
    virtual bool accessibilityAnswered() const { return true; }
    // Absent: cannot be told.
    virtual std::optional<bool> automationStatus() const = 0;
    // Asks the automation target once (may raise the system's consent prompt).
    virtual void probeAutomation() = 0;
    virtual bool screenCaptureGranted() const = 0;
    // Reads the cached values again in the background.
    virtual void refresh() {}

Q_SIGNALS:
    void changed();
};

// The choice when nothing is wired: nothing is granted or asked.
class NothingGranted : public Permissions {
public:
    Status microphoneStatus() const override { return Status::NotDetermined; }
    void requestMicrophoneAccess(Completion done) override
    {
        if (done)
            done(false);
    }
    Status contactsStatus() const override { return Status::NotDetermined; }
    void requestContactsAccess(Completion done) override
    {
        if (done)
            done(false);
    }
    bool accessibilityTrusted() const override { return false; }
    std::optional<bool> automationStatus() const override { return std::nullopt; }
    void probeAutomation() override {}
    bool screenCaptureGranted() const override { return false; }
};
