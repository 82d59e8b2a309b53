#pragma once
// Writing to a path that may be a symbolic link. A reader follows a link to a
// regular file; a writer that did so would change a file elsewhere, and run
// as the superuser it would make another user's file the superuser's. So a
// link is written through only when it leads to a regular file that belongs
// to the user running the program; any other link (to another user's file, to
// a folder or a device, to nothing) is moved out of the way first, kept
// beside its place as "<name>.link-<yyyyMMdd-HHmmss>[-<n>].<suffix>", so that
// the write makes a file of its own there. Callable from any thread.

#include <QString>

namespace linkedpath {

struct Settled {
    bool writable = true; // the path may be written now
    QString keptAs; // where a link that was set aside went
    QString reason; // why it was set aside, or why the path may not be written
};

// Makes the path ready for a write as above. With a tag, a link set aside is
// logged once as "[<tag>] <path> is <why>; the link was kept as <new path>";
// without one nothing is logged (the log writer's own file). writable is
// false only when a foreign link could not be moved.
Settled settleForWriting(const QString &path, const QString &tag = {});

} // namespace linkedpath
