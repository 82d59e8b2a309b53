#pragma once
// The desktop window's pages. A feature adds its pages in its own wiring file
// (addDictionaryPage in DictionaryWiring.cpp, addSettingsPage in
// SettingsWiring.cpp …) and one line to applicationPages() in Pages.cpp; the
// window shows what was added and "This page is not available." elsewhere.

#include "app/AccountWindows.h"
#include "desktop/views/DesktopPages.h"

class DictionarySync;
class QObject;
class ShortcutSuggestionList;

namespace wiring {

class AccountShell;

// What the pages are made over: the account, the tray application's options
// for its windows, and the dictionary the window holds. `owner` lasts as long
// as the window: a page model the window keeps is its child.
struct PageParts {
    AccountShell &account;
    const AccountWindows::Options &options;
    DictionarySync &dictionary;
    ShortcutSuggestionList &suggestions;
    QObject &owner;
};

DesktopPages applicationPages(PageParts &parts);

} // namespace wiring
