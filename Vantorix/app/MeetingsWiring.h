#pragma once
// The meetings in the program: the feature that starts the calendar's
// background refresh once the session check is done and puts the notetaker
// card on the settings page, and the Meetings page of the desktop window.

#include "shell/Feature.h"

#include <memory>

class AppServices;
class DesktopPages;

namespace wiring {

struct FeatureContext;
struct PageParts;

std::unique_ptr<Feature> meetingsFeature(const FeatureContext &context);
void addMeetingsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
