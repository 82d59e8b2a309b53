#include "platform/Permissions.h"

#include "platform/InstalledInstance.h"

namespace {
// Until the wiring installs the real permissions: nothing is granted or asked.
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
} // namespace

Permissions &Permissions::shared()
{
    static NothingGranted *fallback = new NothingGranted;
    Permissions *p = installedInstance<Permissions>().load();
    return p ? *p : *fallback;
}

void Permissions::installShared(Permissions *instance)
{
    installedInstance<Permissions>().store(instance);
}

#include "moc_Permissions.cpp"
