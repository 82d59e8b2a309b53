#pragma once
// GLib's object system (libgobject), opened by its name at its first use
// instead of linked to the program, as the libraries built on it are (the
// keyring's, GIO, the accessibility library): none of them is needed before
// the launch is over, and linked they were loaded and relocated at every
// start. The functions this program calls on their objects are resolved into
// one table the first time it is asked for, from any thread. Its users open
// their own library first, which brings this one; when it cannot be loaded,
// `loaded` is false and `error` says why.

#include <glib-object.h>

#include <QString>

#define VANTORIX_GOBJECT_FUNCTIONS(X)                                                                                  \
    X(g_boxed_free)                                                                                                    \
    X(g_object_ref)                                                                                                    \
    X(g_object_unref)                                                                                                  \
    X(g_type_check_instance_is_a)

namespace gobjectlibrary {

struct Functions {
#define VANTORIX_GOBJECT_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_GOBJECT_FUNCTIONS(VANTORIX_GOBJECT_MEMBER)
#undef VANTORIX_GOBJECT_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the GLib object library could not be loaded:
    // …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

// g_object_ref(), typed as its argument as GLib's own macro types it.
template<typename Object>
Object *ref(Object *object)
{
    return static_cast<Object *>((functions().g_object_ref)(object));
}

} // namespace gobjectlibrary
