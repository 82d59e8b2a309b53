#pragma once
// Connects the application's shared services to each other at start-up: the
// platform services, the session manager's hooks into the clipboard projects
// hub and the contacts upload of the REST client, and the dictation pipeline
// from the take keys to the insertion side.

#include "pipeline/ContentViewModel.h"
#include "pipeline/InsertionTarget.h"
#include "shell/HotkeyWiring.h"
#include "pipeline/TakeControl.h"

#include <QString>
#include <memory>

class TranscriptRouter;
class UnsentResender;

namespace wiring {

// Installs the Linux platform services (or memory ones when headless is true)
// and the cross-subsystem hooks. Call once on the main thread after the
// application object exists.
void installServices(bool headless);

// Points every service call at the local stand-in ("useLocalServer" on,
// "localNodeURL" set to the given origin when given).
void useLocalServer(const QString &origin);

// Removes kept take files older than a day from the takes folder.
void purgeOldTakes();

// The dictation pipeline on the application's shared services: the view
// model, the router of finished transcripts, the take keys' handlers and the
// insertion side (a memory target until real text insertion exists), the cue
// sounds and the re-delivery of kept takes.
struct DictationShell {
    DictationShell();
    // The same pipeline over other collaborators (a test's clock or socket).
    explicit DictationShell(ContentViewModel::Services services);
    // The tray application's pipeline: the take keys' handlers get the
    // shell's hooks, and the view model's callbacks wait for connectHooks(),
    // which the launch sequence calls at its own step.
    DictationShell(ContentViewModel::Services services, TakeControl::Hooks takeHooks);
    ~DictationShell();
    // Installs the view model's callbacks (finished and partial transcripts,
    // idle capture, session invalidation); once.
    void connectHooks();
    DictationShell(const DictationShell &) = delete;
    DictationShell &operator=(const DictationShell &) = delete;

    std::unique_ptr<ContentViewModel> viewModel;
    MemoryInsertionTarget insertion;
    std::unique_ptr<TranscriptRouter> router;
    std::unique_ptr<TakeControl> takeControl;
    // Re-delivers takes whose text did not come back.
    std::unique_ptr<UnsentResender> resender;
    // The global hot keys, leading to takeControl.
    std::unique_ptr<HotkeyWiring> hotkeys;

private:
    bool m_hooksConnected = false;
};

}
