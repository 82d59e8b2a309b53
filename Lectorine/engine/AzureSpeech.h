#pragma once
// The user's own cloud voice account: its key in the secret store (never in
// the settings, the log or a message; asked of the secret store at each use), the region
// the user typed, and the check of a key against the region's token
// endpoint.

#include "Lectorine/engine/AzureEndpoints.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;
class Scheduler;
class SecretStore;
class UserDefaults;

namespace azurespeech {

inline const QString kDefaultRegion = QStringLiteral("westeurope");
inline constexpr int kCheckTimeoutMs = 15000;

// The stored region trimmed and lower-cased; the default when that is empty.
QString region(const UserDefaults &defaults);
QString normalisedRegion(const QString &typed);
// Non-empty, only a–z and 0–9.
bool isValidRegion(const QString &region);

// Answers normally when the service accepts the key for the region, else
// throws AzureFailure with the sentence for the user.
QCoro::Task<void> checkKey(QNetworkAccessManager &network, Scheduler &scheduler, AzureEndpoints endpoints, QString key,
                           QString region);

} // namespace azurespeech

// The key's item in the secret store. Calls block on the store (which bounds
// its own waiting): call them off the GUI thread.
class AzureKeyStore {
public:
    static inline const QString kService = QStringLiteral("marrowfen.vantorix.azure-speech");
    static inline const QString kAccount = QStringLiteral("api-key");

    explicit AzureKeyStore(SecretStore &store) : m_store(store) {}

    std::optional<QString> savedKey() const;
    bool hasKey() const { return savedKey().has_value(); }
    // The saved key for the GUI thread: at once when the store has its answer
    // at hand (the program's keeps what the keyring answered), else read on a
    // worker thread.
    QCoro::Task<std::optional<QString>> readKey() const;
    // Trims the key; throws AzureFailure when it is empty or holds a line break
    // (the old key stays), or when the store refuses it.
    void saveKey(const QString &key);
    void removeKey();

private:
    SecretStore &m_store;
};
