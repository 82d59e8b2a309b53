#pragma once
// The applications the router offers and opens, and the key of the
// classification service.
//
// The application catalogue maps a display name to the desktop entry that
// launches it: first the applications with a window on the taskbar (their
// entry when one is known), then the desktop entries by Name; a name keeps its
// first entry, at most 200 names. It is built off the GUI thread and reused
// for 300 s (an empty catalogue is built again at the next use).
//
// The key: the secret store's item, else the environment's
// "TALLYFORM_API_KEY", else the line "TALLYFORM_API_KEY=…" of the ".env" file
// in the browser project folder. It is never logged.

#include "platform/SystemControl.h"
#include "voicecommands/core/TallyformKey.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class Clock;
class SecretStore;

struct AppCatalogue {
    // Name → desktop entry file; empty for a running application whose entry is unknown.
    QMap<QString, QString> entries;
    // The names of the running applications.
    QSet<QString> running;
    // The running applications themselves, for activation by name.
    QList<RunningApplication> runningApplications;

    QStringList names() const { return entries.keys(); }
    bool isEmpty() const { return entries.isEmpty(); }
};

namespace routercatalogues {

inline constexpr int kMaxApplications = 200;
inline constexpr int kMaxCandidates = 60;
inline constexpr qint64 kCatalogueTTLms = 300000;

// Blocking: asks the desktop. Call off the GUI thread.
AppCatalogue scan(SystemControl &system);
// The names a classification of the utterance offers: a name spoken whole,
// a word of a name longer than 3 characters spoken, a running one, or a
// common one; ascending, at most 60.
QStringList candidateApps(const AppCatalogue &catalogue, const QString &utterance);
const QStringList &commonApplications();

struct KeySources {
    std::optional<QString> secretStore;
    QString environment;
    std::optional<QString> dotEnvText;
};
// The first non-blank of the secret store and the environment, else the
// first "TALLYFORM_API_KEY=" line of the file (quotes and spaces trimmed; an
// empty value there means no key).
std::optional<QString> resolveKey(const KeySources &sources);
// Blocking: reads the secret store, the environment and the file.
KeySources readKeySources(SecretStore &secrets, const QString &dotEnvFile);
inline const QString kSecretService = tallyformkey::kSecretService;
inline const QString kSecretAccount = tallyformkey::kSecretAccount;
inline const char *const kKeyVariable = tallyformkey::kKeyVariable;

} // namespace routercatalogues
