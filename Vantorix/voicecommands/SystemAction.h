#pragma once
// The standard commands to the desktop or the frontmost application that a
// spoken "system" request can name.

#include <QList>
#include <QString>
#include <optional>

enum class SystemAction {
    volumeUp,
    volumeDown,
    mute,
    unmute,
    playPause,
    nextTrack,
    previousTrack,
    lockScreen,
    takeScreenshot,
    toggleDarkMode,
    closeWindow,
    minimizeWindow,
    undo,
    redo,
    copy,
    paste,
    selectAll,
    save,
};

namespace systemaction {
QString rawValue(SystemAction action);
// Exact and case-sensitive; "NONE" and any other text have no action.
std::optional<SystemAction> fromRaw(const QString &raw);
const QList<SystemAction> &all();
// The text the classifier is given for the action.
QString description(SystemAction action);
// The raw value with "_" as spaces and each word capitalised ("Volume Up").
QString title(SystemAction action);
QString symbol(SystemAction action);
} // namespace systemaction
