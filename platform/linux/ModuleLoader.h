#pragma once
// A module that ships beside the program (text recognition, PDF, the address
// book), loaded at its first use: each of the given files is tried in turn,
// and one is taken only when it is there, belongs to the user or the system,
// cannot be changed by other users, loads, and passes the owner's own check
// (its entry function is in it, say). The module stays loaded for the rest of
// the run (its code may still be on a stack). One that cannot be loaded says
// why once in the log, under the owner's tag and words, and error() keeps the
// reason.

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class ModuleLoader {
public:
    // Why the loaded library may not be used, or empty when it may; `file` is
    // the file it was loaded from. Called under the loader's lock.
    using Check = std::function<QString(QLibrary &library, const QString &file)>;

    // `tag` opens each of its lines in the log ("[PdfModule]"), `unavailable`
    // says what the user loses when no file can be used.
    ModuleLoader(QStringList files, QString tag, QString unavailable, Check check = {});

    // The module, loaded at the first call; null when no file can be used.
    // Any thread.
    QLibrary *library();
    // One of the module's functions, loading it at the first call; null when
    // the module cannot be loaded or lacks it (said once). Any thread.
    void *resolve(const char *symbol);
    // Whether the module is loaded, without loading it.
    bool isLoaded() const;
    // Why the module cannot be used; empty while it can, or not tried yet.
    QString error() const;

    // Why a module file must not be loaded (another user owns it, or others
    // can write it); empty when it may.
    static QString untrustedReason(const QString &file);

private:
    void load();

    const QStringList m_files;
    const QString m_tag;
    const QString m_unavailable;
    const Check m_check;
    mutable std::mutex m_mutex;
    bool m_tried = false;
    QString m_error;
    std::unique_ptr<QLibrary> m_library;
};
