#pragma once
// The contacts in the program: the feature that checks the address book's
// status once the session check is done (and the dictation reads and uploads
// the contacts when access was given), and the contacts page, its store and
// model over the program's address book, kept with the desktop window.

#include "shell/Feature.h"

#include <memory>

class DesktopPages;

namespace wiring {

struct FeatureContext;
class TrayDictation;
struct PageParts;

std::unique_ptr<Feature> contactsFeature(const FeatureContext &context);
void addContactsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
