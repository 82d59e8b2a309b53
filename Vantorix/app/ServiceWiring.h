#pragma once
// Connects the application's shared services to each other at start-up: the
// platform services, the session manager's hooks into the clipboard projects
// hub and the contacts upload of the REST client, and the dictation pipeline
// from the take keys to the insertion side.

#include "pipeline/ContentViewModel.h"
#include "pipeline/InsertionTarget.h"
#include "pipeline/TakeControl.h"
#include "app/FloatingBarWiring.h"
#include "app/HotkeyWiring.h"
#include "app/InsertionWiring.h"

#include <QString>
#include <memory>

class AppServices;
class UserDefaults;
class DictationContacts;
class DesktopNavigation;
class Permissions;
class TranscriptRouter;
class UnsentResender;
class VoiceShortcutList;

namespace wiring {

class AccountShell;
struct ChatServices;
class OnDeviceDictation;
class AccountWindows;
class AudioMicrophoneSetup;
class ManagedStoredSession;
class PlatformDictationPermissions;
class SettingsDictionarySource;
class SoundsStartCue;
class VoiceCommandsSide;

// Gives the services the desktop's layers (none when headless is true: a
// headless run's services are made over platform::headlessServices()), reads
// the access token ahead and follows the logging and authorities settings. Call once on the main thread after the
// application object exists; the services' first reads start here.
void installServices(AppServices &services, bool headless);

// Points every service call at the local stand-in ("useLocalServer" on,
// "localNodeURL" set to the given origin and "localWebURL" to the given web
// origin when given; without a web origin the web pages are looked for at the
// local server itself).
void useLocalServer(UserDefaults &defaults, const QString &origin, const QString &webOrigin = QString());

// Trusts the certificate authorities of the file the settings name
// ("vantorix_trusted_authorities_file") besides the system's, for every TLS
// connection made afterwards; a file that cannot be used is logged and only
// the system's are trusted. installServices() calls it.
void trustConfiguredAuthorities(const UserDefaults &defaults);

// Keeps the take files of runs that were killed (repaired) among the unsent
// takes, then removes take files older than a day from the takes folder.
void purgeOldTakes(AppServices &app);

// The dictation pipeline on the application's services: the view
// model, the router of finished transcripts, the take keys' handlers and the
// insertion side (InsertionWiring), the cue sounds and the re-delivery of kept
// takes. What the view model needs of the others (the focused field, the
// dictionary, the start cue, the permissions) is made first and handed to it
// in its constructor; the roles nobody here provides are "not available".
struct DictationShell {
    explicit DictationShell(AppServices &app);
    // The same pipeline over other collaborators (a test's clock or socket).
    DictationShell(AppServices &app, ContentViewModel::Services services);
    // The tray application's pipeline: the take keys' handlers and the
    // surfaces' clicks get the shell's hooks, and the view model's callbacks
    // wait for connectHooks(), which the launch sequence calls at its own step.
    // With permissions, the take, the bar and the hover inspector ask them
    // (none: the permissions are not available to the take).
    DictationShell(AppServices &app, ContentViewModel::Services services, TakeControl::Hooks takeHooks,
                   FloatingSurfaceHooks surfaceHooks = {}, Permissions *permissions = nullptr);
    ~DictationShell();
    // Installs the view model's callbacks (finished and partial transcripts,
    // idle capture, session invalidation); once.
    void connectHooks();
    DictationShell(const DictationShell &) = delete;
    DictationShell &operator=(const DictationShell &) = delete;

    // The services the pipeline was made on.
    AppServices &app;

    // The user's voice shortcuts as last fetched (the view model's dictionary reads them).
    std::unique_ptr<VoiceShortcutList> voiceShortcuts;
    // The intent router, its dispatcher and executor (the view model's intent router).
    std::unique_ptr<VoiceCommandsSide> voiceCommands;

    // The end of the run (a termination signal, the end of a command-line
    // take, the application quitting): a take still waiting for its text is
    // kept as an unsent recording with the reason "quit", then the take is
    // cancelled. True when a take was kept.
    bool keepAwaitedTakeAndCancel();

    // The dictation's copy of the address book and the call of a contact the
    // contacts page picks (the view model's contacts sync; made before it).
    std::unique_ptr<DictationContacts> contacts;
    std::unique_ptr<ContentViewModel> viewModel;
    std::unique_ptr<InsertionSide> insertion;
    std::unique_ptr<TranscriptRouter> router;
    std::unique_ptr<TakeControl> takeControl;
    // Re-delivers takes whose text did not come back.
    std::unique_ptr<UnsentResender> resender;
    // The global hot keys, leading to takeControl.
    std::unique_ptr<HotkeyWiring> hotkeys;
    // Sign-in, deep links, the session check, plans and permission help.
    std::unique_ptr<AccountShell> account;
    // The employee store and voice chat (made before the view model, which
    // sends its chat takes through them).
    std::unique_ptr<ChatServices> chat;
    // The bar, island, glow and cards that show the takes.
    std::unique_ptr<FloatingSurfaces> surfaces;
    // The account's windows (desktop window, sign-in panel, prompts), set by
    // the application with a GUI; they go before the account they show.
    std::unique_ptr<AccountWindows> accountWindows;
    // Opens the desktop window's pages: the tray, the clipboard panel, the
    // floating bar and the window itself (desktop/Navigation.h). It brings the
    // window up through the surfaces' window manager.
    std::unique_ptr<DesktopNavigation> navigation;

    // The on-device engine of takes (the engine picked in the "Transcription" menu).
    std::unique_ptr<OnDeviceDictation> onDeviceDictation;

    // The audio engine's warm-up between takes (the view model's microphone setup).
    const AudioMicrophoneSetup &microphoneSetup() const;

private:
    // The view model's roles that the shell provides (before the view model, which uses them).
    std::unique_ptr<PlatformDictationPermissions> m_permissions;
    std::unique_ptr<AudioMicrophoneSetup> m_microphone;
    std::unique_ptr<SoundsStartCue> m_startCue;
    std::unique_ptr<SettingsDictionarySource> m_dictionary;
    std::unique_ptr<ManagedStoredSession> m_storedSession;
    bool m_hooksConnected = false;
};

}
