#pragma once
// Where voice commands find the Tallyform key, and how a user puts it there:
// the keyring item of these two attributes (read only, never written by
// Vantorix), then the environment's TALLYFORM_API_KEY, then a ".env" file.

#include <QString>

namespace tallyformkey {

inline const QString kSecretService = QStringLiteral("marrowfen.vantorix.orvel");
inline const QString kSecretAccount = QStringLiteral("tallyformAPIKey");
inline const char *const kKeyVariable = "TALLYFORM_API_KEY";

// The terminal line that stores the key in the desktop's keyring (it asks
// for the key itself, so the key stays out of the shell's history).
inline QString keyringCommand()
{
    return QStringLiteral("secret-tool store --label=\"Tallyform key\" service %1 account %2")
        .arg(kSecretService, kSecretAccount);
}

} // namespace tallyformkey
