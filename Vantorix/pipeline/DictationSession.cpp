#include "pipeline/DictationSession.h"

#include "pipeline/DictationFeedback.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/ContactsProvider.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

DictationSession::DictationSession(UserDefaults &defaults, DictationSocket &socket, ContactsProvider &contacts,
                                   DictationFeedback &feedback, const DictationRoles &roles, Sources sources,
                                   QObject *parent)
    : QObject(parent), m_defaults(defaults), m_socket(socket), m_contactsProvider(contacts), m_feedback(feedback),
      m_roles(roles), m_sources(std::move(sources))
{}

DictationSession::~DictationSession()
{
    m_contactsCheck.waitForFinished();
    m_socket.setOnConnectedChanged({});
}

void DictationSession::queueOnMain(std::function<void()> fn)
{
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool DictationSession::hasAccessToken() const
{
    const auto token = m_sources.accessToken();
    return token && !token->isEmpty();
}

bool DictationSession::isSignedIn()
{
    QString email = m_userEmail;
    if (email.isEmpty())
        email = m_defaults.string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    if (email.isEmpty())
        return false;
    if (!hasAccessToken())
        return false;
    setUserEmail(email);
    m_defaults.setString(foundationsettings::kConnectedUserEmail.name, email);
    m_defaults.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
    return true;
}

void DictationSession::autoLogin()
{
    const QString email = m_defaults.string(foundationsettings::kConnectedUserEmail.name).value_or(QString());
    if (!email.isEmpty()) {
        if (!hasAccessToken())
            migrateLegacySessionToken(email);
        if (hasAccessToken()) {
            if (!m_defaults.boolValue(foundationsettings::kIsConnectedToWebapp.name)) {
                m_defaults.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
                m_defaults.synchronize();
                verboseLog(QStringLiteral("[DictationSession] Auto-login: Restored connection flag"));
            }
            setUserEmail(email);
            verboseLog(QStringLiteral("[DictationSession] Auto-login: Found existing credentials"));
            return;
        }
        Q_EMIT storedSessionUnusable(
            QStringLiteral("Found saved vantorix account state without a usable access token"));
        verboseLog(
            QStringLiteral("[DictationSession] Auto-login: Found email without session token; requiring reconnect"));
        return;
    }
    // An account saved by an earlier version under another settings domain.
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = m_defaults.suite(name);
        if (!suite)
            continue;
        const auto stored = VantorixSessionManager::storedEmail(*suite);
        if (!stored || stored->isEmpty())
            continue;
        const auto token = suite->string(foundationsettings::kLegacyAccessToken.name);
        if (!token || token->isEmpty())
            continue;
        const auto migrated = m_roles.storedSession->migrateSession(*suite, *stored);
        setUserEmail(migrated.email.value_or(*stored));
        verboseLog(QStringLiteral("[DictationSession] Auto-login: Found credentials in domain %1").arg(name));
        m_feedback.showToastMessage(QStringLiteral("✅ Auto-signed in as ") + *stored, ToastType::Success, 3);
        return;
    }
    verboseLog(QStringLiteral("[DictationSession] Auto-login: No existing credentials found"));
}

void DictationSession::autoLoginWhenTokenKnown(std::function<void()> then)
{
    if (!m_sources.whenTokenKnown) {
        autoLogin();
        if (then)
            then();
        return;
    }
    m_awaitingAccount = true;
    QPointer<DictationSession> self(this);
    m_sources.whenTokenKnown(this, [self, then = std::move(then)] {
        if (!self)
            return;
        self->autoLogin();
        self->m_awaitingAccount = false;
        if (then)
            then();
        const std::vector<std::function<void()>> waiting = std::exchange(self->m_afterAccount, {});
        for (const auto &fn : waiting)
            if (self)
                fn();
    });
}

void DictationSession::whenAccountKnown(std::function<void()> fn)
{
    if (m_awaitingAccount)
        m_afterAccount.push_back(std::move(fn));
    else
        fn();
}

void DictationSession::migrateLegacySessionToken(const QString &email)
{
    for (const QString &name : VantorixSessionManager::legacyDefaultsSuiteNames()) {
        const auto suite = m_defaults.suite(name);
        if (!suite)
            continue;
        const auto stored = VantorixSessionManager::storedEmail(*suite);
        if (!stored || *stored != email)
            continue;
        const auto token = suite->string(foundationsettings::kLegacyAccessToken.name);
        if (!token || token->isEmpty())
            continue;
        if (m_roles.storedSession->migrateSession(*suite, email).movedToken) {
            verboseLog(
                QStringLiteral("[DictationSession] Auto-login: Migrated session token from domain %1").arg(name));
            return;
        }
    }
}

void DictationSession::restoreConnectionState(const QString &email)
{
    if (!hasAccessToken())
        return;
    m_defaults.setString(foundationsettings::kConnectedUserEmail.name, email);
    m_defaults.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
    m_defaults.synchronize();
    verboseLog(QStringLiteral("[DictationSession] Auto-login: Restored connection state"));
}

void DictationSession::writeConnection()
{
    const bool hasToken = hasAccessToken();
    if (hasToken && !m_userEmail.isEmpty()) {
        m_defaults.setString(foundationsettings::kConnectedUserEmail.name, m_userEmail);
        m_defaults.setBool(foundationsettings::kIsConnectedToWebapp.name, true);
    } else if (!hasToken) {
        m_defaults.remove(foundationsettings::kConnectedUserEmail.name);
        m_defaults.remove(foundationsettings::kConnectedUserId.name);
        m_defaults.setBool(foundationsettings::kIsConnectedToWebapp.name, false);
    }
}

void DictationSession::signOut(const QString &reason, bool clearDictionary, bool invalidateStoredSession)
{
    clearConversation();
    setUserEmail(QString());
    m_socket.disconnectSocket();
    if (invalidateStoredSession)
        m_roles.storedSession->invalidateSession(reason, clearDictionary);
}

void DictationSession::updateWebSocketConnection(bool forceReconnect)
{
    if (m_defaults.boolValue(foundationsettings::kIsConnectedToWebapp.name) && hasAccessToken()) {
        const bool lite = m_defaults.boolValue(foundationsettings::kUseAnonMode.name);
        // A change of mode connects afresh by itself.
        if (m_socket.isLiteMode() != lite) {
            m_socket.setLiteMode(lite);
            return;
        }
        if (forceReconnect) {
            m_socket.reconnectSocket();
            return;
        }
        if (!m_socket.isConnected())
            m_socket.connectSocket();
    } else {
        m_socket.disconnectSocket();
    }
}

void DictationSession::refreshDeviceConnection()
{
    if (!m_defaults.boolValue(foundationsettings::kIsConnectedToWebapp.name))
        return;
    runDeviceRefresh();
}

QCoro::Task<> DictationSession::runDeviceRefresh()
{
    QPointer<DictationSession> self(this);
    // A copy: this object may be gone by the time the service answers.
    const auto reconnect = m_sources.reconnectDevice;
    const std::optional<VantorixConnectSession> session = co_await reconnect();
    if (!session || !self)
        co_return;
    verboseLog(QStringLiteral("[DictationSession] Device refresh succeeded"));
    if (session->email && !session->email->isEmpty())
        self->setUserEmail(*session->email);
    self->updateWebSocketConnection(true);
}

void DictationSession::followSocketConnection()
{
    // The unsent store's sender and its pruning belong to the re-delivery
    // service the shell installs on the same store; here only the retry when
    // the socket connects.
    QPointer<DictationSession> self(this);
    m_socket.setOnConnectedChanged([self](bool connected) {
        if (self)
            self->socketConnectionChanged(connected);
    });
    socketConnectionChanged(m_socket.isConnected());
}

void DictationSession::socketConnectionChanged(bool connected)
{
    if (m_lastSocketConnected == connected)
        return;
    m_lastSocketConnected = connected;
    if (connected)
        m_sources.retryUnsent();
}

void DictationSession::refreshAccessibilityStatus()
{
    const bool trusted = m_roles.permissions->accessibilityTrusted();
    QPointer<DictationSession> self(this);
    queueOnMain([self, trusted] {
        if (self)
            self->setAccessibilityGranted(trusted);
    });
}

void DictationSession::checkContactsPermission()
{
    // The address book's status may wait on the session bus: it is read on a
    // worker, and the answer is published on this object's thread.
    ContactsProvider *provider = &m_contactsProvider;
    QPointer<DictationSession> self(this);
    m_contactsCheck = QtConcurrent::run(QThreadPool::globalInstance(), [provider, self] {
        const ContactsProvider::AuthorizationStatus status = provider->authorizationStatus();
        const bool authorized = status == ContactsProvider::AuthorizationStatus::Authorized;
        QMetaObject::invokeMethod(
            QThreadPool::globalInstance(),
            [self, authorized, status] {
                if (!self)
                    return;
                self->setContactsPermissionGranted(authorized);
                if (authorized)
                    self->m_roles.contactsSync->fetchContacts();
                else if (status == ContactsProvider::AuthorizationStatus::Restricted)
                    verboseLog(QStringLiteral("[ContentViewModel] Contacts not read: no address book is available"));
                else
                    verboseLog(QStringLiteral("[ContentViewModel] Contacts not read: access not given"));
            },
            Qt::QueuedConnection);
    });
}

void DictationSession::clearConversation()
{
    setConversationHistory({});
    verboseLog(QStringLiteral("[DictationSession] Conversation history cleared"));
}

void DictationSession::appendToConversation(const QString &role, const QString &content)
{
    QList<ChatMessage> history = m_conversationHistory;
    history.append(ChatMessage(role, content));
    while (history.size() > kMaxConversationHistory)
        history.removeFirst();
    setConversationHistory(history);
    verboseLog(QStringLiteral("[ContentViewModel] Added %1 message to history. Total messages: %2")
                   .arg(role)
                   .arg(history.size()));
}

void DictationSession::setUserEmail(const QString &value)
{
    publish(m_userEmail, value, &DictationSession::userEmailChanged);
}

void DictationSession::setAccessibilityGranted(bool value)
{
    publish(m_accessibilityGranted, value, &DictationSession::accessibilityGrantedChanged);
}

void DictationSession::setContactsPermissionGranted(bool value)
{
    publish(m_contactsPermissionGranted, value, &DictationSession::contactsPermissionGrantedChanged);
}

void DictationSession::setContacts(const QList<ContactInfo> &value)
{
    publish(m_contacts, value, &DictationSession::contactsChanged);
}

void DictationSession::setSelectedContact(const std::optional<ContactInfo> &value)
{
    publish(m_selectedContact, value, &DictationSession::selectedContactChanged);
}

void DictationSession::setShowContactsWindow(bool value)
{
    publish(m_showContactsWindow, value, &DictationSession::showContactsWindowChanged);
}

void DictationSession::setShowChatSidebar(bool value)
{
    publish(m_showChatSidebar, value, &DictationSession::showChatSidebarChanged);
}

void DictationSession::setConversationHistory(const QList<ChatMessage> &value)
{
    publish(m_conversationHistory, value, &DictationSession::conversationHistoryChanged);
}

#include "moc_DictationSession.cpp"
