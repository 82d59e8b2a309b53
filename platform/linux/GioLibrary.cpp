#include "platform/linux/GioLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace giolibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the desktop integration library (GIO)"));
#define VANTORIX_GIO_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_GIO_FUNCTIONS(VANTORIX_GIO_RESOLVE)
#undef VANTORIX_GIO_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_GIO_SONAME);
    return loaded;
}

} // namespace giolibrary
