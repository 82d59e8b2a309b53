#pragma once
// The shelf of recently copied images and files at the work area's
// bottom-left corner: its queue fed by the clipboard history and poller, its
// window controller (with the presentation lease of the shared history), its
// panel, the preview and the save-to-project menu over the projects hub.
// Started on the first turn of the event loop; it runs until the program ends.

#include "shell/Feature.h"

#include <memory>

class AppServices;

namespace wiring {

struct FeatureContext;
class ClipboardStoreParts;

std::unique_ptr<Feature> recentMediaShelfFeature(const FeatureContext &context,
                                                 std::shared_ptr<ClipboardStoreParts> clipboard);

} // namespace wiring
