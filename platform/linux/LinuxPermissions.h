#pragma once
// Permissions on a Linux desktop. The accessibility bus state is read over the
// session bus from "org.a11y.Bus" ("/org/a11y/bus", property
// "org.a11y.Status.IsEnabled") asynchronously; until the first answer, and
// whenever the bus does not answer, typing into other applications counts as
// not allowed. The contacts status is the given address book's, read on a
// worker (it may wait on the bus).

#include "platform/Permissions.h"

#include <QFuture>
#include <functional>
#include <memory>

class ContactsProvider;
class QDBusConnection;

class LinuxPermissions : public Permissions {
    Q_OBJECT
public:
    // bus: the session bus (tests pass a private one).
    explicit LinuxPermissions(QObject *parent = nullptr);
    explicit LinuxPermissions(const QDBusConnection &bus, QObject *parent = nullptr);
    ~LinuxPermissions() override;

    Status microphoneStatus() const override { return Status::Authorized; }
    void requestMicrophoneAccess(Completion done) override;
    // The address book's status as the program's contacts see it (the
    // provider given here), read on a worker; Restricted until then, and
    // without a provider.
    Status contactsStatus() const override { return m_contacts; }
    // Consents through the provider (on a worker), then answers on this thread.
    void requestContactsAccess(Completion done) override;
    void setContactsProvider(ContactsProvider *provider);
    bool accessibilityTrusted() const override { return m_accessibility; }
    bool accessibilityAnswered() const override { return m_answered; }
    // Whether the display takes the keys the program types (XTest): X11 asks
    // no one's consent for it. Absent until the program has looked; with a
    // probe set, the first read looks.
    std::optional<bool> automationStatus() const override;
    void setAutomationAvailable(bool available);
    // How to look (it opens a connection to the display, so only when the
    // status is first read).
    void setAutomationProbe(std::function<bool()> probe) { m_automationProbe = std::move(probe); }
    void probeAutomation() override {}
    bool screenCaptureGranted() const override { return true; }
    void refresh() override;

    // Calls still waiting for the bus.
    int pendingReads() const { return m_pending; }

private:
    void answered(bool enabled);
    void readContactsStatus();
    void contactsAnswered(Status status);
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_accessibility = false;
    bool m_answered = false;
    int m_pending = 0;
    mutable std::optional<bool> m_automation;
    std::function<bool()> m_automationProbe;
    ContactsProvider *m_contactsProvider = nullptr;
    Status m_contacts = Status::Restricted;
    QFuture<void> m_contactsRead;
};
