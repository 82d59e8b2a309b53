#pragma once
// What the dictionary page is opened with (through the navigation): only the
// page, or an addition begun with a word (Add: the word; AddShortcut: the
// text the new shortcut types, the word left for the user). The spoken
// dictionary phrases and the tray's actions ask for it with the selection in
// front as the prefill.

#include <QString>
#include <optional>

struct DictionaryRequest {
    enum class Action { Open, Add, AddShortcut };
    Action action = Action::Open;
    std::optional<QString> prefill;
};
