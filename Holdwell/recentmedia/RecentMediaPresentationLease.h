#pragma once
// The lease that lets one process of those sharing the clipboard history
// present the shelf: an exclusive, non-blocking flock() on the file
// "recent-media-presentation.lock" in the shared history folder. Every
// process that shares the history locks that file the same way; the kernel
// ends the lock when its descriptor closes (also when the holder exits or is
// killed).
//
// acquire(): Owner once this process holds the lock (no system call after
// that); HeldElsewhere while another process holds it (no error; the
// descriptor stays open and the next call only tries the lock again); Failed
// with the system's reason when the folder cannot be made (it is made
// user-only, 0700), the file cannot be opened (created 0600, never read,
// written, truncated or removed) or the lock call fails otherwise. The lock
// is released when the lease is destroyed. GUI thread only.

#include <QString>

class RecentMediaPresentationLease {
public:
    static constexpr const char *kFileName = "recent-media-presentation.lock";

    enum class Outcome { Owner, HeldElsewhere, Failed };
    struct Result {
        Outcome outcome = Outcome::Failed;
        QString error; // Failed: what went wrong, in the system's words
    };

    explicit RecentMediaPresentationLease(const QString &path);
    ~RecentMediaPresentationLease();
    RecentMediaPresentationLease(const RecentMediaPresentationLease &) = delete;
    RecentMediaPresentationLease &operator=(const RecentMediaPresentationLease &) = delete;

    Result acquire();

    QString path() const { return m_path; }
    int descriptor() const { return m_descriptor; }
    bool isOwner() const { return m_owner; }

private:
    QString m_path;
    int m_descriptor = -1;
    bool m_owner = false;
};
