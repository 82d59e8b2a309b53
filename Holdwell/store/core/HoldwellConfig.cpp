#include "Holdwell/store/core/HoldwellConfig.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Settings {
    QString storageFolderName = QStringLiteral("Holdwell");
    std::optional<QString> historyDirectoryOverride;
    bool sharedHistory = false;
    QString clientID;
    std::function<int()> maxHistoryItems = [] { return 1000; };
    std::function<bool()> dismissRecentOnPaste = [] { return true; };
    bool simulatedKeystrokes = true;
};

Settings &settings()
{
    static Settings s;
    return s;
}

QString joined(const QString &folder, const QString &relative)
{
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

QString madeFolder(const QString &path)
{
    // Failures are left to the first read or write inside the folder.
    Paths::makePrivateFolder(path);
    return path;
}

} // namespace

QString HoldwellConfig::storageFolderName()
{
    return settings().storageFolderName;
}
void HoldwellConfig::setStorageFolderName(const QString &name)
{
    settings().storageFolderName = name;
}
std::optional<QString> HoldwellConfig::historyDirectoryOverride()
{
    return settings().historyDirectoryOverride;
}
void HoldwellConfig::setHistoryDirectoryOverride(const std::optional<QString> &folder)
{
    settings().historyDirectoryOverride = folder;
}
bool HoldwellConfig::isSharedHistoryEnabled()
{
    return settings().sharedHistory;
}
QString HoldwellConfig::clientID()
{
    return settings().clientID;
}

void HoldwellConfig::enableSharedHistory(const QString &clientID)
{
    settings().clientID = clientID;
    settings().sharedHistory = true;
}

int HoldwellConfig::maxHistoryItems()
{
    const auto &f = settings().maxHistoryItems;
    return std::max(1, f ? f() : 1000);
}
void HoldwellConfig::setMaxHistoryItems(std::function<int()> maxItems)
{
    settings().maxHistoryItems = std::move(maxItems);
}
bool HoldwellConfig::shouldDismissRecentOnPaste()
{
    const auto &f = settings().dismissRecentOnPaste;
    return f ? f() : true;
}
void HoldwellConfig::setShouldDismissRecentOnPaste(std::function<bool()> answer)
{
    settings().dismissRecentOnPaste = std::move(answer);
}
bool HoldwellConfig::allowsSimulatedKeystrokes()
{
    return settings().simulatedKeystrokes;
}
void HoldwellConfig::setAllowsSimulatedKeystrokes(bool allowed)
{
    settings().simulatedKeystrokes = allowed;
}

QString HoldwellConfig::userDataFolder()
{
    // The application's data folder is <data>/Vantorix.
    return QFileInfo(Paths::applicationSupport()).absolutePath();
}

QString HoldwellConfig::historyDirectory()
{
    if (const auto &override = settings().historyDirectoryOverride)
        return joined(*override, QStringLiteral("ClipboardHistory"));
    return joined(userDataFolder(), QStringLiteral("Marrowfen/ClipboardHistory"));
}

QString HoldwellConfig::storageDirectory()
{
    if (settings().sharedHistory)
        return historyDirectory();
    return madeFolder(joined(userDataFolder(), settings().storageFolderName));
}

QString HoldwellConfig::imagesDirectory()
{
    return madeFolder(joined(storageDirectory(), QStringLiteral("images")));
}

QList<HoldwellConfig::LegacySource> HoldwellConfig::legacyHistorySources()
{
    return {{QStringLiteral("fennick"), joined(userDataFolder(), QStringLiteral("Fennick"))},
            {QStringLiteral("vantorix"), joined(userDataFolder(), QStringLiteral("Vantorix/ClipboardHistory"))}};
}

QString HoldwellConfig::companionClientID()
{
    return settings().clientID == QLatin1String("fennick") ? QStringLiteral("vantorix") : QStringLiteral("fennick");
}

void HoldwellConfig::reset()
{
    settings() = Settings{};
}
