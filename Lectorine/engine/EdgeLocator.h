#pragma once
// Where the speech browser is: the path given with --speech-browser, else the
// vendor's install path, else its names on PATH. None: not installed (no
// such browser ships with this desktop).

#include <QString>
#include <QStringList>

#include <optional>

namespace edgelocator {

inline const QString kVendorPath = QStringLiteral("/opt/microsoft/msedge/msedge");
inline const QStringList kNamesOnPath{QStringLiteral("microsoft-edge-stable"), QStringLiteral("microsoft-edge")};

// configured: the user's path (empty: none); vendorPath and searchPaths are
// the places looked in (the real ones unless a test gives its own).
std::optional<QString> executable(const QString &configured, const QString &vendorPath = kVendorPath,
                                  const QStringList &searchPaths = {});

// "$XDG_DATA_HOME/Vantorix/Edge voices"
QString profileFolder();

} // namespace edgelocator
