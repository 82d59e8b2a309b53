#pragma once
// GIO (the desktop's applications, their launching and the desktop's
// settings), opened by its name at its first use instead of linked to the
// program: linked, it brought its five libraries (the mount and block device
// ones, SELinux's …) into every start, and nothing reads it before the launch
// is over. The functions this program calls are resolved into one table the
// first time it is asked for, from any thread. When it cannot be loaded,
// `loaded` is false and `error` says why: the caller says what does not work.

#undef signals // GLib's headers use the word
#include <gio/gio.h>
#include <gio/gdesktopappinfo.h>

#include "platform/linux/GObjectLibrary.h"

#include <QString>

#define VANTORIX_GIO_FUNCTIONS(X)                                                                                      \
    X(g_app_info_get_all)                                                                                              \
    X(g_app_info_get_all_for_type)                                                                                     \
    X(g_app_info_get_default_for_type)                                                                                 \
    X(g_app_info_get_default_for_uri_scheme)                                                                           \
    X(g_app_info_get_icon)                                                                                             \
    X(g_app_info_get_id)                                                                                               \
    X(g_app_info_get_name)                                                                                             \
    X(g_app_info_get_type)                                                                                             \
    X(g_app_info_launch)                                                                                               \
    X(g_app_info_launch_default_for_uri)                                                                               \
    X(g_app_info_should_show)                                                                                          \
    X(g_cancellable_cancel)                                                                                            \
    X(g_cancellable_is_cancelled)                                                                                      \
    X(g_cancellable_new)                                                                                               \
    X(g_desktop_app_info_get_filename)                                                                                 \
    X(g_desktop_app_info_get_type)                                                                                     \
    X(g_desktop_app_info_new)                                                                                          \
    X(g_desktop_app_info_new_from_filename)                                                                            \
    X(g_icon_to_string)                                                                                                \
    X(g_settings_get_boolean)                                                                                          \
    X(g_settings_get_string)                                                                                           \
    X(g_settings_new)                                                                                                  \
    X(g_settings_schema_has_key)                                                                                       \
    X(g_settings_schema_source_get_default)                                                                            \
    X(g_settings_schema_source_lookup)                                                                                 \
    X(g_settings_schema_unref)                                                                                         \
    X(g_settings_set_string)                                                                                           \
    X(g_settings_sync)

namespace giolibrary {

struct Functions {
#define VANTORIX_GIO_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_GIO_FUNCTIONS(VANTORIX_GIO_MEMBER)
#undef VANTORIX_GIO_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the desktop integration library (GIO) could not be loaded:
    // …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

// Whether GIO and GLib's object library are loaded (opened at this call's
// first time).
inline bool loaded()
{
    return functions().loaded && gobjectlibrary::functions().loaded;
}

// Whether an application's entry is a desktop entry (GLib's
// G_IS_DESKTOP_APP_INFO, which would call the object library directly).
inline bool isDesktopAppInfo(GAppInfo *info)
{
    return info
        && gobjectlibrary::functions().g_type_check_instance_is_a(reinterpret_cast<GTypeInstance *>(info),
                                                                  functions().g_desktop_app_info_get_type());
}

} // namespace giolibrary
