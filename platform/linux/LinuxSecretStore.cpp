#include "platform/linux/LinuxSecretStore.h"

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"
#include "platform/linux/SecretLibrary.h"

#include <QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// GLib's headers use "signals" as a field name; Qt defines it as a macro.
#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

Q_LOGGING_CATEGORY(lcSecrets, "vantorix.platform.secrets")

namespace {

// The items of the program's two attributes, "service" and "account"; with
// SECRET_SCHEMA_DONT_MATCH_NAME, whatever schema their program stored them under.
SecretSchema twoAttributes(SecretSchemaFlags flags)
{
    return {"org.vantorix.GenericPassword",
            flags,
            {
                {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
            },
            0,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr,
            nullptr};
}

const SecretSchema *schema()
{
    static const SecretSchema s = twoAttributes(SECRET_SCHEMA_NONE);
    return &s;
}

// Any item of these two attributes, whichever program stored it and under
// whatever schema (the user's own `secret-tool store service … account …`).
const SecretSchema *attributesOnly()
{
    static const SecretSchema s = twoAttributes(SECRET_SCHEMA_DONT_MATCH_NAME);
    return &s;
}

// Cancels a GCancellable when the time is up, unless disarmed first.
class Watchdog {
public:
    Watchdog(GCancellable *cancellable, int timeoutMs)
        : m_thread([this, cancellable, timeoutMs] {
              std::unique_lock lock(m_mutex);
              if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_done; }))
                  giolibrary::functions().g_cancellable_cancel(cancellable);
          })
    {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    std::thread m_thread; // last: starts after the members it uses
};

// One bounded conversation with the service: its cancellable, its watchdog
// and the error it ended with.
struct Call {
    explicit Call(int timeoutMs) : cancellable(giolibrary::functions().g_cancellable_new())
    {
        watchdog.emplace(cancellable, timeoutMs);
    }
    ~Call()
    {
        watchdog.reset(); // joins its thread before the cancellable goes
        if (m_service)
            gobjectlibrary::functions().g_object_unref(m_service);
        if (error)
            g_error_free(error);
        gobjectlibrary::functions().g_object_unref(cancellable);
    }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;

    SecretService *service()
    {
        if (!m_service)
            m_service = secretlibrary::functions().secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable,
                                                                           &error);
        return m_service;
    }
    // Items of this (service, account), newest state; null with `error` on failure.
    GList *search(const QString &svc, const QString &account, int flags, bool *failed,
                  const SecretSchema *itemSchema = schema())
    {
        *failed = false;
        SecretService *s = service();
        if (!s) {
            *failed = true;
            return nullptr;
        }
        const QByteArray svcUtf8 = svc.toUtf8();
        const QByteArray accountUtf8 = account.toUtf8();
        GHashTable *attributes = secretlibrary::functions().secret_attributes_build(
            itemSchema, "service", svcUtf8.constData(), "account", accountUtf8.constData(), nullptr);
        GList *items = secretlibrary::functions().secret_service_search_sync(
            s, itemSchema, attributes, SecretSearchFlags(flags), cancellable, &error);
        g_hash_table_unref(attributes);
        if (error)
            *failed = true;
        return items;
    }
    void log(const char *operation) const
    {
        const bool timedOut = giolibrary::functions().g_cancellable_is_cancelled(cancellable);
        qCWarning(lcSecrets).noquote() << "[SecretStore]" << operation << "failed:"
                                       << (timedOut ? QStringLiteral("the Secret Service did not answer in time")
                                                    : QString::fromUtf8(error ? error->message : "unknown error"));
    }
    int code() const { return error ? error->code : -1; }

    GCancellable *cancellable;
    GError *error = nullptr;

private:
    std::optional<Watchdog> watchdog;
    SecretService *m_service = nullptr; // our reference to libsecret's shared instance
};

void freeItems(GList *items)
{
    g_list_free_full(items, gobjectlibrary::functions().g_object_unref);
}

SecretValue *makeValue(const QByteArray &value)
{
    return secretlibrary::functions().secret_value_new(value.constData(), value.size(), "application/octet-stream");
}

// Whether the keyring's library (and GIO and GLib's object library under it)
// is loaded: opened at the first call, on the thread that makes it. Without
// it every call fails, and says why.
bool keyringLibraryLoaded(const char *operation)
{
    QString error = secretlibrary::functions().error;
    if (error.isEmpty())
        error = giolibrary::functions().error;
    if (error.isEmpty())
        error = gobjectlibrary::functions().error;
    if (!error.isEmpty())
        qCWarning(lcSecrets).noquote() << "[LinuxSecretStore]" << operation << "failed:" << error;
    return error.isEmpty();
}

} // namespace

LinuxSecretStore::LinuxSecretStore(int timeoutMs) : m_timeoutMs(timeoutMs) {}

const char *LinuxSecretStore::schemaName()
{
    return schema()->name;
}

SecretStore::ReadResult LinuxSecretStore::read(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (!keyringLibraryLoaded("read"))
        return {Status::Error, {}, -1};
    Call call(m_timeoutMs);
    bool failed = false;
    GList *items = call.search(service, account, SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS, &failed);
    // None of ours: an item the user stored with the same attributes by hand.
    if (!failed && !items)
        items = call.search(service, account, SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS, &failed,
                            attributesOnly());
    if (failed) {
        freeItems(items);
        call.log("read");
        return {Status::Error, {}, call.code()};
    }
    if (!items)
        return {Status::NotFound, {}, 0};
    auto *item = static_cast<SecretItem *>(items->data);
    ReadResult result{Status::Error, {}, -1};
    // An item that stayed locked (the unlock was refused or timed out) exists,
    // but the store could not hand it over.
    if (!secretlibrary::functions().secret_item_get_locked(item)
        && !giolibrary::functions().g_cancellable_is_cancelled(call.cancellable)) {
        if (SecretValue *value = secretlibrary::functions().secret_item_get_secret(item)) {
            gsize length = 0;
            const gchar *bytes = secretlibrary::functions().secret_value_get(value, &length);
            result = {Status::Ok, QByteArray(bytes, qsizetype(length)), 0};
            secretlibrary::functions().secret_value_unref(value);
        }
    }
    freeItems(items);
    if (result.status == Status::Error)
        qCWarning(lcSecrets) << "[LinuxSecretStore] read failed: the item is locked or its secret could not be loaded";
    return result;
}

SecretStore::Status LinuxSecretStore::add(const QString &service, const QString &account, const QByteArray &value)
{
    QMutexLocker lock(&m_mutex);
    if (!keyringLibraryLoaded("add"))
        return Status::Error;
    Call call(m_timeoutMs);
    bool failed = false;
    GList *existing = call.search(service, account, SECRET_SEARCH_NONE, &failed);
    const bool exists = existing != nullptr;
    freeItems(existing);
    if (failed) {
        call.log("add");
        return Status::Error;
    }
    if (exists)
        return Status::Duplicate;

    const QByteArray svcUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GHashTable *attributes = secretlibrary::functions().secret_attributes_build(
        schema(), "service", svcUtf8.constData(), "account", accountUtf8.constData(), nullptr);
    const QByteArray label = (service + QStringLiteral(" (") + account + QLatin1Char(')')).toUtf8();
    SecretValue *secret = makeValue(value);
    const gboolean stored = secretlibrary::functions().secret_service_store_sync(
        call.service(), schema(), attributes, SECRET_COLLECTION_DEFAULT, label.constData(), secret, call.cancellable,
        &call.error);
    secretlibrary::functions().secret_value_unref(secret);
    g_hash_table_unref(attributes);
    if (!stored) {
        call.log("add");
        return Status::Error;
    }
    return Status::Ok;
}

SecretStore::Status LinuxSecretStore::update(const QString &service, const QString &account, const QByteArray &value)
{
    QMutexLocker lock(&m_mutex);
    if (!keyringLibraryLoaded("update"))
        return Status::Error;
    Call call(m_timeoutMs);
    bool failed = false;
    GList *items = call.search(service, account, SECRET_SEARCH_UNLOCK, &failed);
    if (failed) {
        freeItems(items);
        call.log("update");
        return Status::Error;
    }
    if (!items)
        return Status::NotFound;
    SecretValue *secret = makeValue(value);
    const gboolean ok = secretlibrary::functions().secret_item_set_secret_sync(static_cast<SecretItem *>(items->data),
                                                                               secret, call.cancellable, &call.error);
    secretlibrary::functions().secret_value_unref(secret);
    freeItems(items);
    if (!ok) {
        call.log("update");
        return Status::Error;
    }
    return Status::Ok;
}

SecretStore::Status LinuxSecretStore::remove(const QString &service, const QString &account)
{
    QMutexLocker lock(&m_mutex);
    if (!keyringLibraryLoaded("remove"))
        return Status::Error;
    Call call(m_timeoutMs);
    SecretService *s = call.service();
    if (!s) {
        call.log("remove");
        return Status::Error;
    }
    const QByteArray svcUtf8 = service.toUtf8();
    const QByteArray accountUtf8 = account.toUtf8();
    GHashTable *attributes = secretlibrary::functions().secret_attributes_build(
        schema(), "service", svcUtf8.constData(), "account", accountUtf8.constData(), nullptr);
    const gboolean removed = secretlibrary::functions().secret_service_clear_sync(s, schema(), attributes,
                                                                                  call.cancellable, &call.error);
    g_hash_table_unref(attributes);
    if (call.error) {
        call.log("remove");
        return Status::Error;
    }
    return removed ? Status::Ok : Status::NotFound;
}
