#include "voicecommands/SystemAction.h"

#include <QStringList>

namespace systemaction {

namespace {
struct SystemActionRow {
    SystemAction action;
    const char *raw;
    const char *description;
    const char *symbol;
};
// The descriptions name this desktop's keys: Ctrl where another desktop
// says Command.
constexpr SystemActionRow kSystemActionRows[] = {
    {SystemAction::volumeUp, "volume_up", "Turn the computer's output volume up.", "speaker.wave.3"},
    {SystemAction::volumeDown, "volume_down", "Turn the computer's output volume down.", "speaker.wave.1"},
    {SystemAction::mute, "mute", "Mute the computer's sound.", "speaker.slash"},
    {SystemAction::unmute, "unmute", "Unmute the computer's sound.", "speaker.wave.2"},
    {SystemAction::playPause, "play_pause", "Play or pause the current music, podcast, or video.", "playpause"},
    {SystemAction::nextTrack, "next_track", "Skip to the next track or song.", "forward.end"},
    {SystemAction::previousTrack, "previous_track", "Go back to the previous track or song.", "backward.end"},
    {SystemAction::lockScreen, "lock_screen", "Lock the screen.", "lock"},
    {SystemAction::takeScreenshot, "take_screenshot", "Take a screenshot of the whole screen.", "camera"},
    {SystemAction::toggleDarkMode, "toggle_dark_mode", "Switch between dark mode and light mode.",
     "circle.lefthalf.filled"},
    {SystemAction::closeWindow, "close_window", "Close the frontmost window or tab (Ctrl+W).", "xmark.rectangle"},
    {SystemAction::minimizeWindow, "minimize_window", "Minimize the frontmost window.",
     "arrow.down.right.and.arrow.up.left"},
    {SystemAction::undo, "undo", "Undo the last edit in the frontmost app (Ctrl+Z).", "arrow.uturn.backward"},
    {SystemAction::redo, "redo", "Redo the last undone edit (Ctrl+Shift+Z).", "arrow.uturn.forward"},
    {SystemAction::copy, "copy", "Copy the current selection (Ctrl+C).", "doc.on.doc"},
    {SystemAction::paste, "paste", "Paste the clipboard (Ctrl+V).", "doc.on.clipboard"},
    {SystemAction::selectAll, "select_all", "Select all content in the frontmost app (Ctrl+A).",
     "selection.pin.in.out"},
    {SystemAction::save, "save", "Save the current document (Ctrl+S).", "square.and.arrow.down"},
};

const SystemActionRow &rowOf(SystemAction action)
{
    return kSystemActionRows[int(action)];
}
} // namespace

QString rawValue(SystemAction action)
{
    return QString::fromLatin1(rowOf(action).raw);
}

std::optional<SystemAction> fromRaw(const QString &raw)
{
    for (const SystemActionRow &row : kSystemActionRows)
        if (raw == QLatin1String(row.raw))
            return row.action;
    return std::nullopt;
}

const QList<SystemAction> &all()
{
    static const QList<SystemAction> actions = [] {
        QList<SystemAction> list;
        for (const SystemActionRow &row : kSystemActionRows)
            list << row.action;
        return list;
    }();
    return actions;
}

QString description(SystemAction action)
{
    return QString::fromUtf8(rowOf(action).description);
}

QString title(SystemAction action)
{
    QStringList words = rawValue(action).split(QLatin1Char('_'), Qt::SkipEmptyParts);
    for (QString &w : words)
        w = w.left(1).toUpper() + w.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString symbol(SystemAction action)
{
    return QString::fromLatin1(rowOf(action).symbol);
}

} // namespace systemaction
