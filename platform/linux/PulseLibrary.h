#pragma once
// The PulseAudio client library (libpulse: the call recorder's streams, the
// system's volume and mute), opened by its name at its first use instead of
// linked to the program: linked, it brought its own common library, systemd's
// and libsndfile's into every start. The functions this program calls are
// resolved into one table the first time it is asked for, from any thread.
// When it cannot be loaded, `loaded` is false and `error` says why: the
// caller says what does not work (the call's recording, the volume).

#include <pulse/pulseaudio.h>

#include <QString>

#define VANTORIX_PULSE_FUNCTIONS(X)                                                                                    \
    X(pa_context_connect)                                                                                              \
    X(pa_context_disconnect)                                                                                           \
    X(pa_context_errno)                                                                                                \
    X(pa_context_get_server_info)                                                                                      \
    X(pa_context_get_sink_info_by_name)                                                                                \
    X(pa_context_get_sink_info_list)                                                                                   \
    X(pa_context_get_sink_input_info_list)                                                                             \
    X(pa_context_get_source_info_list)                                                                                 \
    X(pa_context_get_source_output_info_list)                                                                          \
    X(pa_context_get_state)                                                                                            \
    X(pa_context_new)                                                                                                  \
    X(pa_context_set_sink_mute_by_name)                                                                                \
    X(pa_context_set_sink_volume_by_name)                                                                              \
    X(pa_context_set_state_callback)                                                                                   \
    X(pa_context_set_subscribe_callback)                                                                               \
    X(pa_context_subscribe)                                                                                            \
    X(pa_context_unref)                                                                                                \
    X(pa_cvolume_max)                                                                                                  \
    X(pa_cvolume_scale)                                                                                                \
    X(pa_operation_get_state)                                                                                          \
    X(pa_operation_unref)                                                                                              \
    X(pa_proplist_gets)                                                                                                \
    X(pa_rtclock_now)                                                                                                  \
    X(pa_stream_connect_record)                                                                                        \
    X(pa_stream_disconnect)                                                                                            \
    X(pa_stream_drop)                                                                                                  \
    X(pa_stream_new)                                                                                                   \
    X(pa_stream_peek)                                                                                                  \
    X(pa_stream_readable_size)                                                                                         \
    X(pa_stream_set_monitor_stream)                                                                                    \
    X(pa_stream_set_read_callback)                                                                                     \
    X(pa_stream_unref)                                                                                                 \
    X(pa_threaded_mainloop_free)                                                                                       \
    X(pa_threaded_mainloop_get_api)                                                                                    \
    X(pa_threaded_mainloop_lock)                                                                                       \
    X(pa_threaded_mainloop_new)                                                                                        \
    X(pa_threaded_mainloop_set_name)                                                                                   \
    X(pa_threaded_mainloop_signal)                                                                                     \
    X(pa_threaded_mainloop_start)                                                                                      \
    X(pa_threaded_mainloop_stop)                                                                                       \
    X(pa_threaded_mainloop_unlock)                                                                                     \
    X(pa_threaded_mainloop_wait)

namespace pulselibrary {

struct Functions {
#define VANTORIX_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_PULSE_FUNCTIONS(VANTORIX_PULSE_MEMBER)
#undef VANTORIX_PULSE_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the sound server's client library could not be
    // loaded: …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace pulselibrary
