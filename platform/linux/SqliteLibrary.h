#pragma once
// SQLite, opened by its name at its first use instead of linked to the
// program: only the clipboard history (opened when first used) and a
// browser's icon database read it, and linked it was loaded and relocated
// at every start (some 1,600 symbol look-ups before `main`). The functions
// this program calls are resolved into one table the first time it is asked
// for, from any thread; the library then stays loaded for the rest of the run.
// When it cannot be loaded, `loaded` is false and `error` says why: a caller
// answers with its own error, as it does for a database it cannot open.

#include <sqlite3.h>

#include <QString>

#define VANTORIX_SQLITE_FUNCTIONS(X)                                                                                   \
    X(sqlite3_open_v2)                                                                                                 \
    X(sqlite3_close_v2)                                                                                                \
    X(sqlite3_busy_handler)                                                                                            \
    X(sqlite3_errcode)                                                                                                 \
    X(sqlite3_errmsg)                                                                                                  \
    X(sqlite3_exec)                                                                                                    \
    X(sqlite3_changes)                                                                                                 \
    X(sqlite3_limit)                                                                                                   \
    X(sqlite3_progress_handler)                                                                                        \
    X(sqlite3_wal_checkpoint_v2)                                                                                       \
    X(sqlite3_prepare_v2)                                                                                              \
    X(sqlite3_prepare_v3)                                                                                              \
    X(sqlite3_step)                                                                                                    \
    X(sqlite3_reset)                                                                                                   \
    X(sqlite3_finalize)                                                                                                \
    X(sqlite3_clear_bindings)                                                                                          \
    X(sqlite3_stmt_busy)                                                                                               \
    X(sqlite3_bind_text)                                                                                               \
    X(sqlite3_bind_blob)                                                                                               \
    X(sqlite3_bind_double)                                                                                             \
    X(sqlite3_bind_int64)                                                                                              \
    X(sqlite3_column_type)                                                                                             \
    X(sqlite3_column_int)                                                                                              \
    X(sqlite3_column_int64)                                                                                            \
    X(sqlite3_column_double)                                                                                           \
    X(sqlite3_column_text)                                                                                             \
    X(sqlite3_column_blob)                                                                                             \
    X(sqlite3_column_bytes)                                                                                            \
    X(sqlite3_vfs_find)                                                                                                \
    X(sqlite3_vfs_register)

namespace sqlitelibrary {

struct Functions {
#define VANTORIX_SQLITE_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_SQLITE_FUNCTIONS(VANTORIX_SQLITE_MEMBER)
#undef VANTORIX_SQLITE_MEMBER
    bool loaded = false;
    QString error;
};

// The library's functions, loaded at the first call.
const Functions &functions();

} // namespace sqlitelibrary
