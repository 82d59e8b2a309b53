#include "platform/linux/Mpg123Library.h"

#include "platform/linux/SonameLibrary.h"

namespace mpg123library {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the MP3 decoding library"));
#define VANTORIX_MPG123_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_MPG123_FUNCTIONS(VANTORIX_MPG123_RESOLVE)
#undef VANTORIX_MPG123_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_MPG123_SONAME);
    return loaded;
}

} // namespace mpg123library
