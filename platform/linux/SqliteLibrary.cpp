#include "platform/linux/SqliteLibrary.h"

#include <dlfcn.h>

namespace sqlitelibrary {
namespace {

Functions openSqlite()
{
    Functions f;
    // The soname the build linked against before (CMake reads it).
    void *library = ::dlopen(VANTORIX_SQLITE_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        f.error = QStringLiteral("the SQLite library could not be loaded: %1").arg(QString::fromLocal8Bit(::dlerror()));
        return f;
    }
    bool all = true;
#define VANTORIX_SQLITE_RESOLVE(name)                                                                                  \
    f.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));                                             \
    all = all && f.name;
    VANTORIX_SQLITE_FUNCTIONS(VANTORIX_SQLITE_RESOLVE)
#undef VANTORIX_SQLITE_RESOLVE
    f.loaded = all;
    if (!all)
        f.error = QStringLiteral("the SQLite library lacks a function this program needs");
    return f;
}

} // namespace

const Functions &functions()
{
    static const Functions loaded = openSqlite();
    return loaded;
}

} // namespace sqlitelibrary
