#pragma once
// A GLib error of one accessibility call, freed when it goes or is asked
// again (pass &err to each call; test it as a Bool).

#undef signals // GLib headers use the word
#include <atspi/atspi.h>

namespace atspiaccess {

struct Error {
    GError *e = nullptr;
    ~Error() { clear(); }
    GError **operator&()
    {
        clear();
        return &e;
    }
    void clear()
    {
        if (e)
            g_error_free(e);
        e = nullptr;
    }
    explicit operator bool() const { return e != nullptr; }
};

} // namespace atspiaccess
