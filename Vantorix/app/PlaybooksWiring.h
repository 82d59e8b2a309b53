#pragma once
// The playbooks in the program: their feature (it starts and stops nothing)
// and their page, the model over the REST client with the icon store over
// the settings suite, kept with the desktop window.

#include "shell/Feature.h"

#include <memory>

class DesktopPages;

namespace wiring {

struct PageParts;

std::unique_ptr<Feature> playbooksFeature();
void addPlaybooksPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
