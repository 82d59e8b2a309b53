#pragma once
// The dictionary page in the program: its model over the dictionary and the
// clipboard suggestions the desktop window holds, kept with the window, and
// the page's widget; it takes DictionaryRequest (pages/DictionaryRequest.h).

class DesktopPages;

namespace wiring {

struct PageParts;

void addDictionaryPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
