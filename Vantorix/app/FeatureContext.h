#pragma once
// What a feature's factory is given (app/Features.cpp makes one for the
// list): the program's services, its dictation pipeline, the way to its
// pages, the application settings and the scheduler, with the tray
// application's one-per-program objects. A factory takes from it what its
// feature uses and hands that on; no feature keeps the context itself.

class AppServices;
class AppSettings;
class Navigation;
class Scheduler;

namespace wiring {

struct FeatureCores;
class TrayDictation;

struct FeatureContext {
    AppServices &services;
    TrayDictation &dictation;
    Navigation &navigation;
    AppSettings &settings;
    Scheduler &scheduler;
    // The agent's mode, command mode, time tracking, the desktop notifications
    // and the clipboard's history and Ask-AI answer.
    FeatureCores &cores;
};

} // namespace wiring
