#include "platform/linux/GObjectLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace gobjectlibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the GLib object library"));
#define VANTORIX_GOBJECT_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_GOBJECT_FUNCTIONS(VANTORIX_GOBJECT_RESOLVE)
#undef VANTORIX_GOBJECT_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_GOBJECT_SONAME);
    return loaded;
}

} // namespace gobjectlibrary
