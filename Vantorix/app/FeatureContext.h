#pragma once
// What a feature's factory is given (app/Features.cpp makes one for the
// list): the program's services, its dictation pipeline, the way to its
// pages, the application settings and the scheduler. A factory takes from it
// what its feature uses and hands that on; no feature keeps the context
// itself. What several features share is made once by app/Features.cpp.

class AppServices;
class AppSettings;
class Navigation;
class Scheduler;

namespace wiring {

class TrayDictation;

struct FeatureContext {
    AppServices &services;
    TrayDictation &dictation;
    Navigation &navigation;
    AppSettings &settings;
    Scheduler &scheduler;
};

} // namespace wiring
