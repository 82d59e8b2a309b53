#pragma once
// The user's shortcuts on this desktop: executable files in a folder of the
// user's (under the program's data folder). Each is known by its file name
// without the extension ("backup.sh" is "backup") and run by its path, with
// no shell and no arguments; its exit status says whether it worked.
//
// A file that another user could change (writable by its group or by
// others, in a folder that is, or owned by someone else) is never run: its
// content is not the user's own choice.

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

class ShortcutScripts {
public:
    static constexpr int kMaxNames = 200;
    static constexpr int kRunTimeoutMs = 120000;

    explicit ShortcutScripts(QString folder);

    QString folder() const { return m_folder; }
    // Makes the folder (the user's alone) when it is missing; false when it cannot be made.
    bool ensureFolder() const;

    // The names of the executable files, in order of their names; read
    // again when the folder has changed. At most kMaxNames.
    QStringList names();
    // The file of a name; none when the folder has no such shortcut.
    std::optional<QString> pathOf(const QString &name);
    // Why the file may not run (another user can change it); none: it may.
    static std::optional<QString> refusal(const QString &path);

    struct Result {
        bool started = false;
        int exitCode = -1; // -1 when it crashed or was stopped
        QString output; // standard output and error, together
    };
    // Runs the file with no arguments and no shell, in its folder, with no
    // input; waits for its end (at most kRunTimeoutMs). Blocking: call it
    // off the GUI thread.
    static Result run(const QString &path);

private:
    void reread();

    const QString m_folder;
    QMutex m_mutex;
    QDateTime m_readAt;
    bool m_read = false;
    QStringList m_names;
    QHash<QString, QString> m_paths;
};
