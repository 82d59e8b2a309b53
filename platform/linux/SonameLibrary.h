#pragma once
// A system library opened by its soname at its first use instead of linked to
// the program: linked, it is loaded and its symbols bound at every start, with
// the libraries it brings. Each user lists the functions it calls in an
// X-macro, fills a table of them with resolve() and keeps that table in a
// function-local static, so it is made once, at the first call from any
// thread. The library stays loaded for the rest of the run (the table keeps
// its functions' addresses).
//
//     SonameLibrary library(VANTORIX_X_SONAME, QStringLiteral("the X library"));
//     library.resolve(table.x_open, "x_open");
//     table.loaded = library.complete();
//     table.error = library.error();

#include <QString>

class SonameLibrary {
public:
    // Opens `soname` (RTLD_LAZY | RTLD_LOCAL: its calls are bound at their first
    // use, as a linked library's are). `what` names the library in the
    // user's words for error(): "the SQLite library".
    SonameLibrary(const char *soname, QString what);
    SonameLibrary(const SonameLibrary &) = delete;
    SonameLibrary &operator=(const SonameLibrary &) = delete;

    // Sets `slot` to the library's function `name`, or to null when the
    // library is not open or lacks it (error() then says so).
    template<typename Function>
    void resolve(Function *&slot, const char *name)
    {
        slot = reinterpret_cast<Function *>(symbol(name));
    }

    // Whether the library is open and has every function asked for so far.
    bool complete() const { return m_handle && m_missing.isEmpty(); }
    // "<what> could not be loaded: <the loader's reason>" or "<what> lacks a
    // function this program needs (<name>)"; empty while complete().
    QString error() const;
    // The reason alone, for a caller that words its own message: the
    // loader's ("<soname>: cannot open shared object file: …") or "<soname>
    // lacks a function this program needs (<name>)"; empty while complete().
    QString reason() const;

private:
    void *symbol(const char *name);

    void *m_handle = nullptr;
    QString m_soname;
    QString m_what;
    QString m_openError;
    QString m_missing;
};
