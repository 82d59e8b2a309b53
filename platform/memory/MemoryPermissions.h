#pragma once
// Permissions in any state a test sets. A request asks `answer` (default:
// grant when not determined) and completes on the next turn of the event loop.

#include "platform/Permissions.h"

#include <QTimer>

class MemoryPermissions : public Permissions {
    Q_OBJECT
public:
    using Permissions::Permissions;

    Status microphoneStatus() const override { return microphone; }
    void requestMicrophoneAccess(Completion done) override
    {
        ++microphoneRequests;
        if (microphone == Status::NotDetermined)
            microphone = grantOnRequest ? Status::Authorized : Status::Denied;
        finish(std::move(done), microphone == Status::Authorized);
    }
    Status contactsStatus() const override { return contacts; }
    void requestContactsAccess(Completion done) override
    {
        ++contactsRequests;
        if (contacts == Status::NotDetermined)
            contacts = grantOnRequest ? Status::Authorized : Status::Denied;
        finish(std::move(done), contacts == Status::Authorized);
    }
    bool accessibilityTrusted() const override { return accessibility; }
    bool accessibilityAnswered() const override { return answered; }
    std::optional<bool> automationStatus() const override { return automation; }
    void probeAutomation() override { ++automationProbes; }
    bool screenCaptureGranted() const override { return screenCapture; }
    void refresh() override { ++refreshes; }

    // Changes a value the way the system settings would, and announces it.
    void set(Status mic, Status book, bool trusted)
    {
        microphone = mic;
        contacts = book;
        accessibility = trusted;
        Q_EMIT changed();
    }

    Status microphone = Status::NotDetermined;
    Status contacts = Status::NotDetermined;
    bool accessibility = false;
    bool answered = true; // false: the first read of accessibility is under way
    std::optional<bool> automation;
    bool screenCapture = true;
    bool grantOnRequest = true;
    int microphoneRequests = 0;
    int contactsRequests = 0;
    int automationProbes = 0;
    int refreshes = 0;

private:
    void finish(Completion done, bool granted)
    {
        QTimer::singleShot(0, this, [done = std::move(done), granted] {
            if (done)
                done(granted);
        });
    }
};
