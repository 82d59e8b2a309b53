#pragma once
// The pages of the desktop window, one entry per AppTab. Each feature adds its
// own (app/Pages.cpp lists them, one line each); the window asks the entry of
// the selected tab for its widget, and hands it the requests the navigation
// brings. A tab nobody added shows "This page is not available.".

#include "desktop/AppTab.h"
#include "desktop/PageRequest.h"

#include <functional>
#include <map>

class QWidget;

// What a page may ask of the window it is shown in.
struct PageActions {
    // Back to the page shown before Settings or Upgrade.
    std::function<void()> back;
    std::function<void()> goHome;
    std::function<void()> signOut;
    // The settings page's "Reset Onboarding".
    std::function<void()> resetOnboarding;
};

struct DesktopPage {
    // Makes the page's widget (the window takes it); none: not available.
    std::function<QWidget *(const PageActions &actions)> make;
    // A request the navigation brought for this page, before the tab is
    // selected (unset: the page takes none). A page that is not kept is made
    // again when a request arrives while it is shown.
    std::function<void(const PageRequest &request)> open;
    // Made once and kept while the window lives (a page that follows its own
    // model); otherwise made at each showing.
    bool kept = false;
    // A kept page shown again: selected anew after another page or a layer,
    // or given a request while it is shown. What of the page starts afresh at
    // each showing (a form, a search) starts here, before it is shown. Unset:
    // the page shows as it was left. Not called for the showing that made it,
    // nor when the hidden window is shown again.
    std::function<void()> shownAgain;
};

class DesktopPages {
public:
    // A later entry for the same tab replaces the earlier one.
    DesktopPages &add(AppTab tab, DesktopPage page);
    const DesktopPage *find(AppTab tab) const;
    bool contains(AppTab tab) const { return find(tab) != nullptr; }

private:
    std::map<AppTab, DesktopPage> m_pages;
};
