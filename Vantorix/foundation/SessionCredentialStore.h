#pragma once
// The signed-in user's access token in the secret store, and the service's
// base addresses.
//
// The token lives only in the secret store as the item (service
// "marrowfen.vantorix.session", account "access_token"); no code but this one
// reads or writes it there. A plain copy left in the user defaults by older
// versions ("access_token") is moved into the secret store when found, and
// removed only once the secret store holds it. The application installs a
// secret store that keeps answers in memory, so the desktop's keyring is asked
// once and not on every key press; the token written here replaces that copy.
//
// The system keychain's accessibility classes (after first unlock, this device
// only) have no Secret Service equivalent; the desktop's keyring locks and
// unlocks items with the user's session instead.
//
// A renewed token the secret store could not take (its file on a full disk)
// can be kept in memory for the rest of the run (keepForThisRun), answered
// before the stored one, so a full disk never signs the user out; a later
// save that succeeds, or a delete, ends it. Apart from that token the store keeps no state of its own:
// every call is thread-safe and never throws. Log lines name the store's
// numeric status only, never the token.

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SecretStore;
class UserDefaults;

class SessionCredentialStore {
public:
    static inline const QString kService = QStringLiteral("marrowfen.vantorix.session");
    static inline const QString kAccount = QStringLiteral("access_token");

    // The secret store and the settings (which may hold the legacy plain
    // copy) are asked for at each call.
    SessionCredentialStore(std::function<SecretStore &()> secrets, std::function<UserDefaults &()> settings);

    // The trimmed token, or nothing when no usable token is stored.
    std::optional<QString> loadAccessToken() const;
    // True when the secret store holds the trimmed token afterwards; an empty
    // token (after trimming) is refused and changes nothing.
    bool saveAccessToken(const QString &token) const;
    // The token answered by loadAccessToken() for the rest of the run, as
    // when the secret store could not take it.
    void keepForThisRun(const QString &token) const;
    // Removes the secret store item and the legacy plain copy.
    void deleteAccessToken() const;

    // Moves a non-empty "access_token" of the given (legacy) defaults into the
    // secret store; removes it there (without synchronising) only when the save
    // succeeded. True when a token was moved.
    bool migrateAccessToken(UserDefaults &legacy) const;

    // The item's value decoded as UTF-8, or nothing.
    std::optional<QString> readString(const QString &account) const;

private:
    struct UnsavedToken {
        QMutex mutex;
        std::optional<QString> token;
    };
    std::optional<QString> unsavedToken() const;
    void setUnsavedToken(std::optional<QString> token) const;

    std::function<SecretStore &()> m_secrets;
    std::function<UserDefaults &()> m_settings;
    std::shared_ptr<UnsavedToken> m_unsaved = std::make_shared<UnsavedToken>();
};

// The origin of every REST request, without a trailing slash: "localNodeURL"
// (or "http://localhost:1001") when "useLocalServer" is on, else the hosted origin.
QString apiBaseURL(const UserDefaults &settings);
// "localNodeURL" unchanged, or "http://localhost:1001" when absent.
QString localNodeBaseURL(const UserDefaults &settings);

// The local server's web pages (the web proxy route's origin while
// "useLocalServer" is on), without a trailing slash: "localWebURL" when set;
// else the configured local server itself when "localNodeURL" is set, so that
// a bearer token goes only to an origin the user named; else the default local
// pair's "http://localhost:1000".
QString localWebBaseURL(const UserDefaults &settings);
// The hosted API origin of this build.
QString hostedAPIOrigin();
// The hosted API origin the settings name ("vantorix_hosted_api_origin", when
// hostedOriginAccepted takes it), else this build's; without a trailing slash.
QString hostedAPIOrigin(const UserDefaults &settings);
// True for an origin that may stand for the hosted service: https with a host,
// or http to this computer (localhost, 127.0.0.0/8, ::1); no user, path, query
// or fragment.
bool hostedOriginAccepted(const QString &origin);
