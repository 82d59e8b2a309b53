#pragma once
// libmpg123 (the clip player's MP3 decoding of spoken text), opened by its
// name at its first use instead of linked to the program. The functions this
// program calls are resolved into one table the first time it is asked for,
// from any thread. When it cannot be loaded, `loaded` is false and `error`
// says why: a clip then cannot be played, and the player says so.

#include <mpg123.h>

#include <QString>

#define VANTORIX_MPG123_FUNCTIONS(X)                                                                                   \
    X(mpg123_init)                                                                                                     \
    X(mpg123_new)                                                                                                      \
    X(mpg123_delete)                                                                                                   \
    X(mpg123_param)                                                                                                    \
    X(mpg123_format_none)                                                                                              \
    X(mpg123_format)                                                                                                   \
    X(mpg123_open_feed)                                                                                                \
    X(mpg123_feed)                                                                                                     \
    X(mpg123_read)                                                                                                     \
    X(mpg123_getformat)

namespace mpg123library {

struct Functions {
#define VANTORIX_MPG123_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_MPG123_FUNCTIONS(VANTORIX_MPG123_MEMBER)
#undef VANTORIX_MPG123_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the MP3 decoding library
    // could not be loaded: …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace mpg123library
