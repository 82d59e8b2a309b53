#pragma once
// Types an earlier transcript into the text field the user was last in, in
// another application, through the program's one insertion queue (behind any
// insertion under way, never pressing Return), and says how it went: a toast
// for the text left on the clipboard, or one naming the application it was
// pasted into. The History, Home and Record pages call it.

#include <QString>
#include <functional>
#include <optional>

class DictationPasteController;

struct PasteToast {
    enum class Kind { Info, Success };
    QString message;
    Kind kind = Kind::Info;
    // The longest the toast stays, in seconds.
    double longestSeconds = 2;
    bool operator==(const PasteToast &) const = default;
};

// The toast for an insertion's method label and its target's application.
PasteToast pasteOutcomeToast(const QString &method, const std::optional<QString> &appName);

// Returns at once; `show` is called once, on the GUI thread, when the
// insertion has ended (not at all when the controller goes first).
void pasteTextIntoLastApp(const QString &text, DictationPasteController &controller,
                          std::function<void(const PasteToast &)> show);
