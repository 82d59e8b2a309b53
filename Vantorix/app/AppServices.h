#pragma once
// The program's services that have one instance: the network manager they
// share, the credential store, the session manager, the REST client, the
// account's profile, the transcription socket, the application settings, the
// runtime configuration, the clipboard projects, the cue sounds, the unsent
// takes, the updater's delegate and the settings pages' sections of other
// subsystems.
//
// main() makes one AppServices for the run (the whole-program test rigs make
// theirs) and hands it to the wiring, which takes references from it. Each
// service is made on first use, with its collaborators, in the order its
// collaborators need; the object owns each once and destroys them in the
// reverse order of their making. The platform's settings suite, secrets,
// clock and scheduler are given when it is made (platform::linuxServices(),
// a headless run's, a test's memory ones) and handed down from here; it owns
// the program's notification centre.

#include "platform/UriLauncher.h"
#include "settings/core/SettingsSectionSlots.h"
#include "transcription/TranscriptionServices.h"

#include "floatingbar/FocusRestoration.h"
#include "foundation/TokenReadAhead.h"
#include "pipeline/LoginItem.h"

#include "platform/Platform.h"
#include "platform/ScreenProvider.h"
#include "platform/desktop/ScreenCapture.h"
#include "platform/desktop/TextRecognizer.h"
#include "platform/desktop/WindowSurfaces.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class APIService;
class Accessibility;
class MachineIdentity;
class ContactsProvider;
class ContactUploads;
class ContactsAccess;
class AccountProfileStore;
class SiteFavicon;
class AppSettings;
class Clock;
class NotificationCenter;
class UserDefaults;
class FrontmostApplication;
class InputEventMonitor;
class KeySender;
class PointerClicks;
class SystemControl;
class Pasteboard;
class PasteRequests;
class DictationSocket;
class DictationSounds;
class ProjectsStore;
class RuntimeConfigManager;
class Scheduler;
class Permissions;
class PrivacySettings;
class UserNotificationCenter;
class HapticPerformer;
class AudioInput;
class SpeechSynth;
class SecretStore;
class SessionCredentialStore;
class UnsentRecordings;
class UpdaterDelegate;
class UrlOpener;
class VantorixSessionManager;
class WebSocketService;
class LocalLLMService;
class MeetingsStore;
class NameTagger;
class FaviconDatabases;
class QNetworkAccessManager;
namespace wiring {
class LocalVoice;
class VoiceAgent;
}

class AppServices {
public:
    // Platform layers a test gives instead of the real ones; each left empty
    // is made from its real implementation at its first use.
    struct Layers {
        std::unique_ptr<ScreenProvider> screens;
        std::unique_ptr<WindowSurfaces> surfaces;
        std::unique_ptr<LoginItemService> loginItems;
        std::unique_ptr<ScreenCapture> capture;
        std::unique_ptr<TextRecognizer> recognizer;
        // The desktop's handler of "tel:" links (none: GIO's default handler).
        std::unique_ptr<UriLauncher> uriLauncher;
    };
    explicit AppServices(platform::Services platform, Layers layers = {});
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // The standard settings suite (a shared handle for what outlives these
    // services), the clock and the scheduler the run was made with.
    UserDefaults &defaults();
    std::shared_ptr<UserDefaults> defaultsShared() const { return m_core.defaults; }
    Clock &clock();
    Scheduler &scheduler();
    // The notices between objects that do not know each other (made on the
    // thread that makes these services, the main thread).
    NotificationCenter &notifications();

    // The desktop's layers as the run was given them (useDesktop below);
    // each layer not given is "not available": nothing is read, typed or
    // clicked, and the clipboard is kept in this process. The wiring reaches
    // them here and hands them down.
    // The application in front and its windows.
    FrontmostApplication &frontmostApplication();
    // The clipboard.
    Pasteboard &pasteboard();
    // Other applications' accessibility trees.
    Accessibility &accessibility();
    // Keys typed into other applications, and clicks.
    KeySender &keySender();
    PointerClicks &pointerClicks();
    // The system's own controls (volume, brightness, applications …).
    SystemControl &systemControl();

    // The network manager the REST client, the runtime configuration, the
    // clipboard projects and the model catalogue share: one HTTP thread and
    // one connection cache for all (Qt gives each manager a thread of its
    // own). Each request carries its own time-out; no redirect is followed.
    QNetworkAccessManager &network();

    // The desktop's screens: Qt's, when the program has a display; without
    // one, no screen (said once in the log). Every surface that places a
    // window (the take's bar, the clipboard panels, the desktop window …)
    // is given this one.
    ScreenProvider &screens();
    // The window system's surfaces (shapes, blur, window-manager requests);
    // every call does nothing without an X11 display.
    WindowSurfaces &windowSurfaces();
    // The screen's windows and frames (X11), and text recognition over a
    // frame (tesseract, loaded at its first use); without an X11 display a
    // screen without windows that reads nothing (said once in the log).
    ScreenCapture &screenCapture();
    TextRecognizer &textRecognizer();
    // Launch at login: the XDG autostart entry, or none in a run whose
    // settings outlive nothing (runWithoutTraces()).
    LoginItemService &loginItems();
    // A headless run: nothing it does is registered beyond it. Called
    // before the first use of loginItems().
    void runWithoutTraces();

    // System-wide keys on X11 (the program, unless headless; a test that
    // holds keys through XTest), else none are watched.
    void watchKeysOnX11(bool on) { m_x11Keys = on; }
    bool watchesKeysOnX11() const { return m_x11Keys; }

    // The program's chat inputs that give their focus back: which of them
    // last had it.
    FocusRestoration::Inputs &focusedInputs() { return m_focusedInputs; }

    // The desktop the layers above belong to: the program's own, made once
    // by installDesktopServices (Real, or None in a headless run), or a
    // test's simulated desktop (tests/support/SimulatedDesktopInstall.h).
    // Only the real one announces focus changes. The layers are not owned:
    // each lives for the whole process.
    enum class Desktop { None, Real, Simulated };
    struct DesktopLayers {
        FrontmostApplication *applications = nullptr;
        Pasteboard *pasteboard = nullptr;
        Accessibility *accessibility = nullptr;
        KeySender *keys = nullptr;
        PointerClicks *pointer = nullptr;
        SystemControl *system = nullptr;
        // The user's keys as the desktop itself reports them (a simulated
        // one); none: the insertion side opens XInput 2 for each watch.
        InputEventMonitor *userKeys = nullptr;
        // Who asks for the text the program puts on the clipboard; none: not
        // seen (windows off the accessibility bus get typed keys).
        PasteRequests *pasteRequests = nullptr;
    };
    void useDesktop(Desktop desktop, DesktopLayers layers);
    Desktop desktop() const { return m_desktop; }
    const DesktopLayers &desktopLayers() const { return m_desktopLayers; }
    // The names that keep their capital after the caret: the system's word
    // list on the real desktop, none elsewhere.
    const NameTagger *nameTagger();

    // The platform's layers as the run was given them: the Linux ones (or a
    // headless run's) with its services, a test's own. Each not given is its
    // "not available" form: no identity, an empty address book never asked,
    // nothing granted, nothing opened or shown. The layers are not owned:
    // each lives for the whole process (or the test). Every layer is read at
    // each call, so one given later (a test's) is followed by what is made
    // afterwards.
    void usePlatform(platform::Layers layers) { m_platform = layers; }
    const platform::Layers &platformLayers() const { return m_platform; }
    // The computer's identity (the session's device identifier is made from it).
    MachineIdentity &machineIdentity();
    // What the user granted (microphone, address book, accessibility …) and
    // the desktop's privacy switches.
    Permissions &permissions();
    PrivacySettings &privacySettings();
    // The desktop's notifications, and the pointer's haptic feedback (none here).
    UserNotificationCenter &userNotifications();
    HapticPerformer &haptics();
    // The microphone (none until the run gives one: the pipeline then opens
    // its own; a take's file with --take, a test's) and the system voice
    // (none in a headless run). Not owned: the run keeps them while these
    // services live.
    AudioInput *microphone() { return m_microphone; }
    void useMicrophone(AudioInput *input) { m_microphone = input; }
    SpeechSynth *systemVoice() { return m_systemVoice; }
    void useSystemVoice(SpeechSynth *voice) { m_systemVoice = voice; }
    // The keyring (in memory in a headless run).
    SecretStore &secrets();
    SessionCredentialStore &credentials();
    // The launch's read of the access token on a worker (begun by the
    // wiring of a desktop run; a headless run reads the token when asked).
    TokenReadAhead &tokenReadAhead() { return m_tokenReadAhead; }
    VantorixSessionManager &sessionManager();
    APIService &api();
    // The address book with the user's consent (over the platform's address book),
    // which the contacts page, the dictation and the permissions pane share.
    ContactsAccess &contacts();
    // The one way contact sets are uploaded (an upload under way is joined).
    ContactUploads &contactUploads();
    // Links of other schemes than the web's ("tel:") to the desktop's handler.
    UriLauncher &uriLauncher();
    // Web pages and files to the desktop's default applications.
    UrlOpener &urlOpener();
    // The account's names and photo (made in app/SettingsWiring.cpp).
    AccountProfileStore &accountProfile();
    // The site icons beside application and site names, kept in the user's
    // folder (made in app/SettingsWiring.cpp).
    SiteFavicon &siteFavicons();
    WebSocketService &socket();
    // The transcription socket as the dictation pipeline drives it.
    DictationSocket &dictationSocket();
    AppSettings &settings();
    RuntimeConfigManager &runtimeConfig();
    ProjectsStore &projects();
    DictationSounds &sounds();
    UnsentRecordings &unsent();
    UpdaterDelegate &updater();
    // The voice agent (agent turns and agent mode; made in app/AgentWiring.cpp).
    wiring::VoiceAgent &voiceAgent();
    // The local voice (Kokoro, Piper) the agent speaks with (app/LocalModelsWiring.cpp).
    wiring::LocalVoice &localVoice();
    // The on-device chat model: its settings card installs it, the employee
    // chat asks it (app/LocalModelsWiring.cpp).
    LocalLLMService &localChatModel();
    // The meetings store the Meetings page, the settings card and the call capture share.
    MeetingsStore &meetings();
    // The factories of the sections other subsystems put on the settings pages.
    SettingsSectionSlots &settingsSections() { return m_settingsSections; }

    // The settings suite, secret store, notification centre, clock and
    // scheduler above, and the application settings.
    TranscriptionServices transcriptionServices();

private:
    // Makes the service in its slot on first use and keeps its destruction.
    // A service the wiring makes over other services is made in its wiring
    // file (AppServices::voiceAgent() in app/AgentWiring.cpp), so this class's
    // own source needs no wiring header.
    template<class T, class Make>
    T &once(T *&slot, Make make)
    {
        std::lock_guard lock(m_making);
        if (!slot) {
            // The collaborators the service asks for while it is made are made
            // first, so they are destroyed after it.
            T *made = make();
            slot = made;
            m_destroy.push_back([&slot, made] {
                slot = nullptr;
                delete made;
            });
        }
        return *slot;
    }

    std::recursive_mutex m_making;
    // The services' destructions, in the order they were made.
    std::vector<std::function<void()>> m_destroy;
    platform::Services m_core;
    std::unique_ptr<NotificationCenter> m_notifications;
    Layers m_given;
    bool m_withoutTraces = false;
    bool m_x11Keys = false;
    HapticPerformer *m_haptics = nullptr;
    AudioInput *m_microphone = nullptr;
    SpeechSynth *m_systemVoice = nullptr;
    platform::Layers m_platform;
    struct NoPlatform;
    std::unique_ptr<NoPlatform> m_noPlatform;
    // The address book given at the moment of each call (the consent's).
    std::unique_ptr<ContactsProvider> m_givenContacts;
    Desktop m_desktop = Desktop::None;
    DesktopLayers m_desktopLayers;
    struct NoDesktop;
    std::unique_ptr<NoDesktop> m_noDesktop;
    NameTagger *m_names = nullptr;
    FocusRestoration::Inputs m_focusedInputs;
    QNetworkAccessManager *m_network = nullptr;
    ScreenProvider *m_screens = nullptr;
    WindowSurfaces *m_windowSurfaces = nullptr;
    LoginItemService *m_loginItems = nullptr;
    ScreenCapture *m_screenCapture = nullptr;
    TextRecognizer *m_textRecognizer = nullptr;
    SessionCredentialStore *m_credentials = nullptr;
    TokenReadAhead m_tokenReadAhead;
    VantorixSessionManager *m_sessionManager = nullptr;
    APIService *m_api = nullptr;
    ContactsAccess *m_contacts = nullptr;
    ContactUploads *m_contactUploads = nullptr;
    UriLauncher *m_uriLauncher = nullptr;
    AccountProfileStore *m_accountProfile = nullptr;
    FaviconDatabases *m_faviconDatabases = nullptr;
    SiteFavicon *m_siteFavicons = nullptr;
    WebSocketService *m_socket = nullptr;
    DictationSocket *m_dictationSocket = nullptr;
    AppSettings *m_settings = nullptr;
    RuntimeConfigManager *m_runtimeConfig = nullptr;
    ProjectsStore *m_projects = nullptr;
    DictationSounds *m_sounds = nullptr;
    UnsentRecordings *m_unsent = nullptr;
    UpdaterDelegate *m_updater = nullptr;
    wiring::VoiceAgent *m_voiceAgent = nullptr;
    wiring::LocalVoice *m_localVoice = nullptr;
    LocalLLMService *m_localChatModel = nullptr;
    MeetingsStore *m_meetings = nullptr;
    SettingsSectionSlots m_settingsSections;
};
