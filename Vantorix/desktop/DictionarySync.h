#pragma once
// The user's dictionary as the desktop window holds it: loaded from the
// service, kept as compact JSON under "vantorix_dictionary_json" (what every
// take sends), and changed only through the service, each success followed
// by a reload. A failed load keeps the entries and the cache it had, and
// is remembered until the next load succeeds (or the sign-out).
//
// Before loading, a missing user identifier with a token stored is
// recovered from the profile (an empty device identifier from the service
// is not stored). clear() (the sign-out) starts a new session generation:
// answers of the old one change nothing.

#include "desktop/DictionaryWord.h"

#include "api/DictionaryRecords.h"
#include "api/UserProfile.h"
#include "foundation/ToastType.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <functional>
#include <optional>

class UserDefaults;

class DictionarySync : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
public:
    struct Service {
        std::function<QCoro::Task<QList<DictionaryEntryResponse>>()> fetchWords;
        std::function<QCoro::Task<DictionaryEntryResponse>(QString, QString, std::optional<QString>)> create;
        std::function<QCoro::Task<DictionaryEntryResponse>(QString, QString, QString, std::optional<QString>)> update;
        std::function<QCoro::Task<void>(QString)> remove;
        std::function<QCoro::Task<UserProfile>()> fetchProfile;
        std::function<std::optional<QString>()> accessToken;
        std::function<void(const QString &message, ToastType type, double seconds)> toast;
        std::function<void(const QString &email)> setUserEmail;
        // A removed entry's word and shortcut are not suggested again.
        std::function<void(const QStringList &texts)> hideSuggestions;
    };

    DictionarySync(UserDefaults &defaults, Service service, QObject *parent = nullptr);

    QList<DictionaryWord> entries() const { return m_entries; }
    bool isLoading() const { return m_loading; }
    // The last load failed (told with loadingChanged).
    bool lastLoadFailed() const { return m_loadFailed; }

    QCoro::Task<void> load();
    // True when the service added the entry.
    QCoro::Task<bool> add(QString word, QString definition, std::optional<QString> shortcut);
    QCoro::Task<void> edit(DictionaryWord entry, QString word, QString definition, std::optional<QString> shortcut);
    QCoro::Task<void> remove(DictionaryWord entry);
    // Signed out: the entries go, the cache key too when asked.
    void clear(bool removingCache);

    static DictionaryWord entryFrom(const DictionaryEntryResponse &response);
    static QJsonObject cacheRecord(const DictionaryWord &entry);
    // The message a failed load shows, by its error and what is stored.
    static QString loadFailureMessage(std::exception_ptr error, bool emailStored, bool tokenStored);

Q_SIGNALS:
    void entriesChanged();
    void loadingChanged();

private:
    void setLoading(bool loading);
    void writeCache();
    void toast(const QString &message, ToastType type, double seconds);
    bool hasToken() const;

    UserDefaults &m_defaults;
    Service m_s;
    QList<DictionaryWord> m_entries;
    bool m_loading = false;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
};
