#pragma once
// The clipboard package's process-wide settings, set by its host before the
// package is used, and the folders derived from them. With nothing set the
// package works alone: a local history in <data>/Holdwell, no shared store,
// 1000 items, pastes dismiss shelf copies, synthetic keystrokes allowed.
//
// <data> is the user's data folder ($XDG_DATA_HOME); the shared history is
// <data>/Marrowfen/ClipboardHistory unless an override folder is set.
// Main thread: the host writes the settings once at launch, then they are read.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct HoldwellConfig {
    struct LegacySource {
        QString name;
        QString folder;
        bool operator==(const LegacySource &) const = default;
    };

    static QString storageFolderName();
    static void setStorageFolderName(const QString &name);
    static std::optional<QString> historyDirectoryOverride();
    static void setHistoryDirectoryOverride(const std::optional<QString> &folder);
    static bool isSharedHistoryEnabled();
    static QString clientID();
    // Stores the client id, then switches to the shared store (never back).
    static void enableSharedHistory(const QString &clientID);
    // How many items the history shows (a value below 1 counts as 1).
    static int maxHistoryItems();
    static void setMaxHistoryItems(std::function<int()> maxItems);
    // Asked for each paste the shelf sees: false keeps the pasted copy on the shelf.
    static bool shouldDismissRecentOnPaste();
    static void setShouldDismissRecentOnPaste(std::function<bool()> answer);
    static bool allowsSimulatedKeystrokes();
    static void setAllowsSimulatedKeystrokes(bool allowed);

    // The user's data folder that the package's folder names are relative to.
    static QString userDataFolder();
    // The shared history folder (not created here).
    static QString historyDirectory();
    // The folder of local files: the shared history folder when the shared
    // store is on (not created), else <data>/<storage folder name> (created).
    static QString storageDirectory();
    // storageDirectory() + "/images", created when missing.
    static QString imagesDirectory();
    // The older local histories the shared store imports once, in this order.
    static QList<LegacySource> legacyHistorySources();
    // The other application's id in the shared store.
    static QString companionClientID();

    // Back to the defaults (tests).
    static void reset();
};
