#include "platform/linux/SpeexdspLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace speexdsplibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the resampling library"));
#define VANTORIX_SPEEXDSP_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_SPEEXDSP_FUNCTIONS(VANTORIX_SPEEXDSP_RESOLVE)
#undef VANTORIX_SPEEXDSP_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_SPEEXDSP_SONAME);
    return loaded;
}

} // namespace speexdsplibrary
