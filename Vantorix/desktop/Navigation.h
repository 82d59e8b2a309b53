#pragma once
// Opening a page of the desktop window from anywhere in the program (the tray,
// the clipboard panel, the floating bar, a toast, another page): the window
// comes up and shows the page, handed the request. A signed-out user, or one
// who has not finished the onboarding, sees that first; the page is selected
// behind it. A request made before the window exists waits for it.
//
// The one implementation is DesktopNavigation; a surface gets it as a
// `Navigation &` from the composition root.

#include "desktop/AppTab.h"
#include "desktop/PageRequest.h"

class Navigation {
public:
    virtual ~Navigation() = default;
    virtual void open(AppTab tab, PageRequest request = {}) = 0;
};
