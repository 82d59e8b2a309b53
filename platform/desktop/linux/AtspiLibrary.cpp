#include "platform/desktop/linux/AtspiLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace atspilibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the accessibility library"));
#define VANTORIX_ATSPI_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_ATSPI_FUNCTIONS(VANTORIX_ATSPI_RESOLVE)
#undef VANTORIX_ATSPI_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_ATSPI_SONAME);
    return loaded;
}

} // namespace atspilibrary
