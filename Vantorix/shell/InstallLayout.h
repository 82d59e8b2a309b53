#pragma once
// Where the application is installed and how a new version replaces it:
//
//   <root>/versions/<version>/vantorix    each version in its own folder
//   <root>/current -> versions/<version>  the link the launcher starts
//
// An update unpacks into versions/<version>/, points a new link at it and
// renames that over "current" (one atomic step), then starts the new
// executable with --wait-for-pid so it waits for this process to end.

#include <QString>
#include <QStringList>
#include <optional>

class InstallLayout {
public:
    explicit InstallLayout(QString root, QString executableName = QStringLiteral("vantorix"));

    // The layout the running executable belongs to: its folder must be
    // <root>/versions/<version>. Nothing for a build tree or any other place.
    static std::optional<InstallLayout> ofExecutable(const QString &executableDir);

    QString root() const { return m_root; }
    QString versionDir(const QString &version) const;
    QString currentLink() const;
    QString currentExecutable() const;
    // Updates need the versions folder and the root to be writable by this user.
    bool isWritable() const;

    // Moves "current" to versions/<version> (which must exist) in one rename.
    bool switchCurrent(const QString &version, QString *error = nullptr) const;

    // The command that starts the installed version after this process.
    QStringList relaunchArguments(qint64 waitForPid) const;

private:
    QString m_root;
    QString m_executableName;
};
