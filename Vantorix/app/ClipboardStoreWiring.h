#pragma once
// The clipboard history (shared with the sibling application) and its
// clipboard poller: made on first use, after the clipboard package step has
// configured the package. The poller runs only while the user's
// "clipboardHistoryEnabled" is on; at quit it stops, and the history is
// emptied when "clipboardClearHistoryOnQuit" is on. Copies and pastes are
// counted by the usage tracker.

#include "shell/Feature.h"

#include <memory>

class AppServices;
class ClipboardManager;
class ClipboardMonitor;
class ClipboardProjectsHub;
class ClipboardUsageTracker;
class HeapRelease;
class SpellChecker;

namespace wiring {

struct FeatureContext;

class ClipboardStoreParts {
public:
    explicit ClipboardStoreParts(AppServices &app);
    ~ClipboardStoreParts();
    ClipboardStoreParts(const ClipboardStoreParts &) = delete;
    ClipboardStoreParts &operator=(const ClipboardStoreParts &) = delete;

    AppServices &app() { return m_app; }
    ClipboardManager &manager();
    ClipboardMonitor &monitor();
    // The package's side of saving items to projects; the clipboard feature binds it.
    ClipboardProjectsHub &projectsHub();
    // None until something asked for it.
    ClipboardMonitor *existingMonitor() const { return m_monitor.get(); }
    // The copy and paste counts and the words and shortcuts they suggest
    // (spelling by the system's dictionaries).
    ClipboardUsageTracker &usageTracker();

private:
    AppServices &m_app;
    std::unique_ptr<ClipboardProjectsHub> m_projectsHub;
    std::unique_ptr<SpellChecker> m_spelling;
    std::unique_ptr<ClipboardUsageTracker> m_usage;
    std::unique_ptr<ClipboardManager> m_manager;
    std::unique_ptr<ClipboardMonitor> m_monitor;
    std::unique_ptr<HeapRelease> m_heapRelease; // after a copy too large to keep
};

// The history the features share (app/Features.cpp makes one for the list);
// the clipboard history's feature offers it to the tray application's windows.
class SharedClipboardStore {
public:
    virtual ~SharedClipboardStore() = default;
    virtual std::shared_ptr<ClipboardStoreParts> clipboardStore() const = 0;
};

// Where the clipboard package keeps its history and whom it serves.
std::unique_ptr<Feature> clipboardPackageFeature(const FeatureContext &context);
// Follows the user's switch from its launch step; stopped at quit.
std::unique_ptr<Feature> clipboardMonitorFeature(std::shared_ptr<ClipboardStoreParts> store);
// Empties the history at quit when the user asked for it; offers the history (SharedClipboardStore).
std::unique_ptr<Feature> clipboardHistoryFeature(std::shared_ptr<ClipboardStoreParts> store);

} // namespace wiring
