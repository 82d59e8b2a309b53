#include "Paths.h"

#include <QDir>

namespace {
QString base(const char *var, const char *fallbackUnderHome)
{
    const QString v = qEnvironmentVariable(var);
    if (!v.isEmpty() && QDir::isAbsolutePath(v))
        return v;
    return QDir::homePath() + "/" + fallbackUnderHome;
}
}

namespace Paths {
QString applicationSupport() { return base("XDG_DATA_HOME", ".local/share") + "/Vantorix"; }
QString logs() { return base("XDG_STATE_HOME", ".local/state") + "/Vantorix"; }
QString caches() { return base("XDG_CACHE_HOME", ".cache") + "/Vantorix"; }
QString preferences() { return base("XDG_CONFIG_HOME", ".config") + "/Vantorix"; }
QString makerSupport() { return base("XDG_DATA_HOME", ".local/share") + "/Marrowfen"; }
}
