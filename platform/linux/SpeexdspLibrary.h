#pragma once
// speexdsp's resampler (a take converted to its file's rate, a call's
// streams to the recording's), opened by its name at its first use instead of
// linked to the program. The functions this program calls are resolved into
// one table the first time it is asked for, from any thread. When it cannot be
// loaded, `loaded` is false and `error` says why: a conversion then fails with
// that reason.

#include <speex/speex_resampler.h>

#include <QString>

#define VANTORIX_SPEEXDSP_FUNCTIONS(X)                                                                                 \
    X(speex_resampler_init)                                                                                            \
    X(speex_resampler_destroy)                                                                                         \
    X(speex_resampler_skip_zeros)                                                                                      \
    X(speex_resampler_process_float)                                                                                   \
    X(speex_resampler_get_input_latency)

namespace speexdsplibrary {

struct Functions {
#define VANTORIX_SPEEXDSP_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_SPEEXDSP_FUNCTIONS(VANTORIX_SPEEXDSP_MEMBER)
#undef VANTORIX_SPEEXDSP_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the resampling library could not be
    // loaded: …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace speexdsplibrary
