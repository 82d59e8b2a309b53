#pragma once
// The keyring's client library (libsecret), opened by its name at its first
// use instead of linked to the program: the launch's first read of the
// keyring runs on a worker thread, so the library and GIO under it are loaded
// there, beside the launch, not before `main`. The functions this program
// calls are resolved into one table the first time it is asked for, from any
// thread. When it cannot be loaded, `loaded` is false and `error` says why:
// the secret store answers with it.

#undef signals // GLib's headers use the word
#include <libsecret/secret.h>

#include <QString>

#define VANTORIX_SECRET_FUNCTIONS(X)                                                                                   \
    X(secret_attributes_build)                                                                                         \
    X(secret_item_get_locked)                                                                                          \
    X(secret_item_get_secret)                                                                                          \
    X(secret_item_set_secret_sync)                                                                                     \
    X(secret_service_clear_sync)                                                                                       \
    X(secret_service_get_sync)                                                                                         \
    X(secret_service_search_sync)                                                                                      \
    X(secret_service_store_sync)                                                                                       \
    X(secret_value_get)                                                                                                \
    X(secret_value_new)                                                                                                \
    X(secret_value_unref)

namespace secretlibrary {

struct Functions {
#define VANTORIX_SECRET_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_SECRET_FUNCTIONS(VANTORIX_SECRET_MEMBER)
#undef VANTORIX_SECRET_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the keyring's client library could not be loaded:
    // …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace secretlibrary
