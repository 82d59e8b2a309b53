#pragma once
// The voice shortcuts page in the program: its feature (it starts nothing; it
// owns the page's model over the REST client, the shared shortcut list that
// dictation matches and the agent's settings) and its page entry.

#include "shell/Feature.h"

#include <memory>

class DesktopPages;

namespace wiring {

struct FeatureContext;
struct PageParts;
class TrayDictation;

std::unique_ptr<Feature> shortcutsPageFeature(const FeatureContext &context);
void addShortcutsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
