#pragma once
// Loading a module that ships beside the program (text recognition, PDF):
// each of the given files is tried in turn, and one is taken only when it is
// there, belongs to the user or the system, cannot be changed by other users,
// loads, and passes the caller's own check (its entry function is in it, say).
// A module once loaded stays loaded for the rest of the run: its code may
// still be on a stack.

#include <QLibrary>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ModuleLoader {
public:
    // Why the loaded library may not be used, or empty when it may; `file` is
    // the file it was loaded from.
    using Check = std::function<QString(QLibrary &library, const QString &file)>;

    // The first of `files` that can be used, loaded; null when none can, and
    // `error` then says why for each file ("no module file given" without any).
    static std::unique_ptr<QLibrary> loadFirst(const QStringList &files, QString *error, const Check &check = {});
    // Why a module file must not be loaded (another user owns it, or others
    // can write it); empty when it may.
    static QString untrustedReason(const QString &file);
};
