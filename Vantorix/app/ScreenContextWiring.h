#pragma once
// Screen context in the tray application: the one ScreenContextManager, the
// window manager's capture action and "Screen Context" panel (opened
// and closed as the manager's showDebugWindow says), and the settings page's
// "Capture" section.

#include "shell/Feature.h"

#include <memory>

class AppServices;
class ScreenCapture;
class TextRecognizer;
class ScreenContextManager;

namespace wiring {

struct FeatureContext;
class TrayDictation;

struct ScreenContextSources {
    // The screen and the recogniser; unset: the program's (AppServices).
    ScreenCapture *capture = nullptr;
    TextRecognizer *recognizer = nullptr;
};

// Starts at the launch's "screen context" step, once the window manager exists.
std::unique_ptr<Feature> screenContextFeature(const FeatureContext &context, ScreenContextSources sources = {});
// The manager of a running program's screen-context feature (tests).
ScreenContextManager *screenContextManagerOf(Feature &feature);

} // namespace wiring
