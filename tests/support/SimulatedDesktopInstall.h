#pragma once
// The simulated desktop as the program's desktop layers, for tests that build
// the program's wiring without a desktop: one application list, accessibility
// tree, key log, clipboard and pointer, installed where the program installs
// the real ones (the program itself never runs on it). Its timers run on the
// installed scheduler.

class AppServices;
class SimulatedDesktop;

namespace testsupport {

SimulatedDesktop &installSimulatedDesktop(AppServices &app);

} // namespace testsupport
