#pragma once
// libsndfile (WAV files: takes, their conversion for the on-device engine,
// a file as the microphone), opened by its name at its first use instead of
// linked to the program: linked, it brought FLAC, Vorbis, Opus, MP3 and their
// codecs' libraries into every start. The functions this program calls are
// resolved into one table the first time it is asked for, from any thread.
// When it cannot be loaded, `loaded` is false and `error` says why: a caller
// answers with its own failure (a take that cannot be saved says so).

#include <sndfile.h>

#include <QString>

#define VANTORIX_SNDFILE_FUNCTIONS(X)                                                                                  \
    X(sf_open)                                                                                                         \
    X(sf_open_virtual)                                                                                                 \
    X(sf_close)                                                                                                        \
    X(sf_format_check)                                                                                                 \
    X(sf_strerror)                                                                                                     \
    X(sf_command)                                                                                                      \
    X(sf_readf_float)                                                                                                  \
    X(sf_readf_short)                                                                                                  \
    X(sf_writef_float)                                                                                                 \
    X(sf_write_float)

namespace sndfilelibrary {

struct Functions {
#define VANTORIX_SNDFILE_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_SNDFILE_FUNCTIONS(VANTORIX_SNDFILE_MEMBER)
#undef VANTORIX_SNDFILE_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the sound file library could not be
    // loaded: …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace sndfilelibrary
