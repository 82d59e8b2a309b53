#include "shell/ShellRoles.h"

#include "foundation/FileLog.h"

namespace shellroles {

void logNotAvailable(const QString &what)
{
    verboseLog(QStringLiteral("[AppDelegate] %1: not available").arg(what));
}

} // namespace shellroles
