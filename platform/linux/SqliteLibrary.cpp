#include "platform/linux/SqliteLibrary.h"

#include "platform/linux/SonameLibrary.h"

namespace sqlitelibrary {
namespace {

Functions openSqlite()
{
    Functions f;
    // The soname the build linked against before (CMake reads it).
    SonameLibrary library(VANTORIX_SQLITE_SONAME, QStringLiteral("the SQLite library"));
#define VANTORIX_SQLITE_RESOLVE(name) library.resolve(f.name, #name);
    VANTORIX_SQLITE_FUNCTIONS(VANTORIX_SQLITE_RESOLVE)
#undef VANTORIX_SQLITE_RESOLVE
    f.loaded = library.complete();
    f.error = library.error();
    return f;
}

} // namespace

const Functions &functions()
{
    static const Functions loaded = openSqlite();
    return loaded;
}

} // namespace sqlitelibrary
