#pragma once
// The playbooks in the program: their feature (it starts and stops nothing;
// it owns the page's model over the REST client and the icon store over the
// settings suite) and their page entry, made over the feature's model.

#include "shell/Feature.h"

#include <memory>

class DesktopPages;

namespace wiring {

struct FeatureContext;
struct PageParts;

std::unique_ptr<Feature> playbooksFeature(const FeatureContext &context);
void addPlaybooksPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
