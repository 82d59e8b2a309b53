#pragma once
// Time tracking in the program: the tracker over the desktop (the window in
// front and its title, the browser's site, the idle time, the session's
// sleep and lock announcements) and the service (upload, settings); its
// feature, which starts it at launch and closes its session at quit; the
// analytics page with the time card, and the request banner.

#include "shell/Feature.h"

#include <memory>

class AppServices;
class AppTimeTracker;
class DesktopPages;

namespace wiring {

struct FeatureContext;
struct PageParts;

// The program's tracker, which its feature owns.
std::unique_ptr<AppTimeTracker> makeTimeTracker(AppServices &app);
// The tracker as its feature offers it to the tray application's windows (the analytics page).
class TimeTrackerSource {
public:
    virtual ~TimeTrackerSource() = default;
    virtual AppTimeTracker &timeTracker() = 0;
};
// Owns the tracker (TimeTrackerSource); starts it at launch; closes and saves
// its session at quit while it records.
std::unique_ptr<Feature> timeTrackingFeature(const FeatureContext &context);
// The analytics page (AppTab::Analytics), and the request banner with a link
// to it on the Home tab until a home page takes that tab.
void addAnalyticsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
