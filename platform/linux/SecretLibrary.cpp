#include "platform/linux/SecretLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace secretlibrary {

Functions load(const char *soname)
{
    Functions f;
    SonameLibrary library(soname, QStringLiteral("the keyring's client library"));
#define VANTORIX_SECRET_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_SECRET_FUNCTIONS(VANTORIX_SECRET_RESOLVE)
#undef VANTORIX_SECRET_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

const Functions &functions()
{
    // The soname the build would link (CMake reads it).
    static const Functions loaded = load(VANTORIX_SECRET_SONAME);
    return loaded;
}

} // namespace secretlibrary
