#pragma once
// The lists page of the desktop window, over the REST client: made afresh
// each time its tab is chosen (it loads the lists again each time it shows).

class DesktopPages;

namespace wiring {

struct PageParts;

void addListsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
