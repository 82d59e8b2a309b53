#pragma once
// The clipboard feature: its coordinator over the clipboard history, the
// panels' keys, the desktop's windows and the sibling application's
// notifications, made at the last step of the launch's first turn; the shell's
// clipboard actions (shellroles::ClipboardPanels); the settings section in
// SettingsSlot::Clipboard; the history's item cap from the user's choice.
// Busy while an Ask-AI answer streams.

#include "clipboard/core/AskAIParts.h"
#include "shell/Feature.h"

#include <memory>

class ClipboardFeatureCoordinator;

namespace wiring {

struct FeatureContext;
class ClipboardAskAI;
class ClipboardStoreParts;
class TrayDictation;

// Over the history and the Ask-AI answer the list's features share.
std::unique_ptr<Feature> clipboardFeature(const FeatureContext &context, std::shared_ptr<ClipboardStoreParts> store,
                                          std::shared_ptr<ClipboardAskAI> askAI);
// The coordinator of the feature made by clipboardFeature(); none before its launch step.
ClipboardFeatureCoordinator *clipboardCoordinatorOf(Feature &feature);

} // namespace wiring
