#pragma once
// The signed-in side of dictation: the account's e-mail and whether a take may
// go out, the saved account restored at start (moving one kept by an earlier
// version into place), the socket's connection that follows the account, the
// device's registration, the accessibility and contacts permissions, the
// contacts and the chat conversation.

#include "pipeline/DictationRoles.h"
#include "pipeline/DictationSocket.h"

#include "api/SignInRecords.h"
#include "foundation/ChatMessage.h"
#include "foundation/ContactInfo.h"

#include <QCoroTask>
#include <QFuture>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class ContactsProvider;
class DictationFeedback;
class UserDefaults;

class DictationSession : public QObject {
    Q_OBJECT
public:
    struct Sources {
        std::function<std::optional<QString>()> accessToken;
        // Registers this device again with the stored token; the renewed session, or none.
        std::function<QCoro::Task<std::optional<VantorixConnectSession>>()> reconnectDevice;
        // Asks the unsent store for an immediate re-send.
        std::function<void()> retryUnsent;
        // Runs its continuation once the stored token can be read without
        // waiting (at once, or later on the context's thread while the
        // launch's read of the keyring runs). None: the token is read at once.
        std::function<void(QObject *context, std::function<void()> then)> whenTokenKnown;
    };

    DictationSession(UserDefaults &defaults, DictationSocket &socket, ContactsProvider &contacts,
                     DictationFeedback &feedback, const DictationRoles &roles, Sources sources,
                     QObject *parent = nullptr);
    ~DictationSession() override;

    QString userEmail() const { return m_userEmail; }
    void setUserEmail(const QString &value);
    // A saved e-mail with a usable token; adopts and stores the e-mail.
    bool isSignedIn();
    bool hasAccessToken() const;

    // Restores the saved account at start; a saved e-mail without a usable
    // token asks for the stored session to end (storedSessionUnusable).
    void autoLogin();
    // autoLogin() once the stored token is known, then then(); meanwhile
    // the saved account is awaited (awaitingAccount()).
    void autoLoginWhenTokenKnown(std::function<void()> then);
    bool awaitingAccount() const { return m_awaitingAccount; }
    // Runs fn at once, or right after the awaited account is restored.
    void whenAccountKnown(std::function<void()> fn);
    void migrateLegacySessionToken(const QString &email);
    void restoreConnectionState(const QString &email);
    // The account into the settings: kept while a token exists, forgotten without one.
    void writeConnection();
    // Forgets the conversation and the e-mail and closes the socket; with
    // invalidateStoredSession the stored token and session keys go too.
    void signOut(const QString &reason, bool clearDictionary, bool invalidateStoredSession);

    // Connects the socket while signed in (in lite mode exactly when
    // "useAnonMode" is on), forcing a fresh connection when asked; otherwise
    // disconnects it.
    void updateWebSocketConnection(bool forceReconnect = false);
    // While connected to the web account, registers this device again in the
    // background; a renewed session updates the e-mail and reconnects the socket.
    void refreshDeviceConnection();
    // Every change of the socket to connected asks the unsent store for a
    // retry; the current state counts as the first change.
    void followSocketConnection();

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool value);
    void refreshAccessibilityStatus();
    bool contactsPermissionGranted() const { return m_contactsPermissionGranted; }
    void checkContactsPermission();

    QList<ContactInfo> contacts() const { return m_contacts; }
    void setContacts(const QList<ContactInfo> &value);
    std::optional<ContactInfo> selectedContact() const { return m_selectedContact; }
    void setSelectedContact(const std::optional<ContactInfo> &value);
    bool showContactsWindow() const { return m_showContactsWindow; }
    void setShowContactsWindow(bool value);
    bool showChatSidebar() const { return m_showChatSidebar; }
    void setShowChatSidebar(bool value);
    QList<ChatMessage> conversationHistory() const { return m_conversationHistory; }
    void setConversationHistory(const QList<ChatMessage> &value);
    void clearConversation();
    // Adds one message; the history keeps the newest five.
    void appendToConversation(const QString &role, const QString &content);
    static constexpr int kMaxConversationHistory = 5;

Q_SIGNALS:
    void userEmailChanged();
    void accessibilityGrantedChanged();
    void contactsPermissionGrantedChanged();
    void contactsChanged();
    void selectedContactChanged();
    void showContactsWindowChanged();
    void showChatSidebarChanged();
    void conversationHistoryChanged();
    // The saved account has no usable token: the stored session must end.
    void storedSessionUnusable(const QString &reason);

private:
    template<class T>
    void publish(T &field, const T &value, void (DictationSession::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    void setContactsPermissionGranted(bool value);
    void socketConnectionChanged(bool connected);
    QCoro::Task<> runDeviceRefresh();
    void queueOnMain(std::function<void()> fn);

    UserDefaults &m_defaults;
    DictationSocket &m_socket;
    ContactsProvider &m_contactsProvider;
    DictationFeedback &m_feedback;
    const DictationRoles &m_roles;
    Sources m_sources;
    std::optional<bool> m_lastSocketConnected;
    bool m_awaitingAccount = false;
    std::vector<std::function<void()>> m_afterAccount;

    QString m_userEmail;
    bool m_accessibilityGranted = false;
    bool m_contactsPermissionGranted = false;
    QFuture<void> m_contactsCheck;
    QList<ContactInfo> m_contacts;
    std::optional<ContactInfo> m_selectedContact;
    bool m_showContactsWindow = false;
    bool m_showChatSidebar = false;
    QList<ChatMessage> m_conversationHistory;
};
