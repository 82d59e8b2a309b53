#include "platform/linux/LinuxPermissions.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "platform/ContactsProvider.h"

namespace {
const QString kBusService = QStringLiteral("org.a11y.Bus");
const QString kBusPath = QStringLiteral("/org/a11y/bus");
const QString kStatusInterface = QStringLiteral("org.a11y.Status");
constexpr int kBusTimeoutMs = 2000;
}

LinuxPermissions::LinuxPermissions(QObject *parent) : LinuxPermissions(QDBusConnection::sessionBus(), parent) {}

LinuxPermissions::LinuxPermissions(const QDBusConnection &bus, QObject *parent)
    : Permissions(parent), m_bus(std::make_unique<QDBusConnection>(bus))
{}

LinuxPermissions::~LinuxPermissions()
{
    m_contactsRead.waitForFinished();
}

void LinuxPermissions::requestMicrophoneAccess(Completion done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] {
        if (done)
            done(true);
    });
}

void LinuxPermissions::requestContactsAccess(Completion done)
{
    if (!m_contactsProvider) {
        QTimer::singleShot(0, this, [done = std::move(done)] {
            if (done)
                done(false);
        });
        return;
    }
    ContactsProvider *provider = m_contactsProvider;
    QPointer<LinuxPermissions> self(this);
    m_contactsRead = QtConcurrent::run(QThreadPool::globalInstance(), [provider, self, done = std::move(done)] {
        bool granted = false;
        provider->requestAccess([&granted](bool answer, const QString &) { granted = answer; });
        const auto status = Status(int(provider->authorizationStatus()));
        QMetaObject::invokeMethod(
            QThreadPool::globalInstance(),
            [self, status, granted, done] {
                if (!self)
                    return;
                self->contactsAnswered(status);
                if (done)
                    done(granted);
            },
            Qt::QueuedConnection);
    });
}

void LinuxPermissions::setContactsProvider(ContactsProvider *provider)
{
    // A read under way may still use the provider that goes.
    if (!provider)
        m_contactsRead.waitForFinished();
    m_contactsProvider = provider;
    readContactsStatus();
}

void LinuxPermissions::readContactsStatus()
{
    if (!m_contactsProvider) {
        contactsAnswered(Status::Restricted);
        return;
    }
    ContactsProvider *provider = m_contactsProvider;
    QPointer<LinuxPermissions> self(this);
    m_contactsRead = QtConcurrent::run(QThreadPool::globalInstance(), [provider, self] {
        // The two enumerations share their numbering.
        const auto status = Status(int(provider->authorizationStatus()));
        QMetaObject::invokeMethod(
            QThreadPool::globalInstance(),
            [self, status] {
                if (self)
                    self->contactsAnswered(status);
            },
            Qt::QueuedConnection);
    });
}

void LinuxPermissions::contactsAnswered(Status status)
{
    if (m_contacts == status)
        return;
    m_contacts = status;
    Q_EMIT changed();
}

void LinuxPermissions::refresh()
{
    if (m_contactsProvider)
        readContactsStatus();
    QDBusConnection &bus = *m_bus;
    if (!bus.isConnected()) {
        answered(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kBusService, kBusPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kStatusInterface << QStringLiteral("IsEnabled");
    ++m_pending;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, kBusTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        --m_pending;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        answered(!reply.isError() && reply.value().variant().toBool());
    });
}

std::optional<bool> LinuxPermissions::automationStatus() const
{
    if (!m_automation && m_automationProbe)
        m_automation = m_automationProbe();
    return m_automation;
}

void LinuxPermissions::setAutomationAvailable(bool available)
{
    if (m_automation == available)
        return;
    m_automation = available;
    Q_EMIT changed();
}

void LinuxPermissions::answered(bool enabled)
{
    // The first answer is news even when it is "not allowed": what waited
    // for it learns it now.
    if (enabled == m_accessibility && m_answered)
        return;
    m_answered = true;
    m_accessibility = enabled;
    Q_EMIT changed();
}

#include "moc_LinuxPermissions.cpp"
