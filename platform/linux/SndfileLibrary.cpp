#include "platform/linux/SndfileLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace sndfilelibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the sound file library"));
#define VANTORIX_SNDFILE_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_SNDFILE_FUNCTIONS(VANTORIX_SNDFILE_RESOLVE)
#undef VANTORIX_SNDFILE_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_SNDFILE_SONAME);
    return loaded;
}

} // namespace sndfilelibrary
