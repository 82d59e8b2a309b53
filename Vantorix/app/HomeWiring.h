#pragma once
// The home and history pages in the program: the feature that owns what the
// pages share while the program runs (the service client, the recording
// player, the application icons, the window's application filter) and the
// paste of an earlier transcript into the last application; the History page
// (made at each showing) and the Home page with its cards.

#include "shell/Feature.h"

#include <memory>

class AnalyticsCache;
class AppServices;
class DesktopPages;
class TimeRequestBannerModel;

namespace wiring {

struct FeatureContext;
class TrayDictation;
struct PageParts;

std::unique_ptr<Feature> homeFeature(const FeatureContext &context);
void addHistoryPage(DesktopPages &pages, PageParts &parts);
// The analytics page's cache (the today card seeds from it and keeps what it
// loads, and it marks the day a bar opens) and its time-request banner.
void addHomePage(DesktopPages &pages, PageParts &parts, AnalyticsCache *cache, TimeRequestBannerModel *banner);

} // namespace wiring
