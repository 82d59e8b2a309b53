#include "platform/linux/PulseLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace pulselibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the sound server's client library"));
#define VANTORIX_PULSE_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_PULSE_FUNCTIONS(VANTORIX_PULSE_RESOLVE)
#undef VANTORIX_PULSE_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_PULSE_SONAME);
    return loaded;
}

} // namespace pulselibrary
