#include "app/Features.h"

#include "app/ClipboardFeatureWiring.h"
#include "app/ClipboardAIWiring.h"
#include "app/ClipboardStoreWiring.h"
#include "app/ContactsWiring.h"
#include "app/AgentWiring.h"
#include "app/CallsWiring.h"
#include "app/FeatureContext.h"
#include "app/ChatWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/CommandModeWiring.h"
#include "app/NotificationServiceWiring.h"
#include "app/HeapRelease.h"
#include "app/HomeWiring.h"
#include "app/LocalModelsWiring.h"
#include "app/MeetingsWiring.h"
#include "app/PlaybooksWiring.h"
#include "app/RecentMediaWiring.h"
#include "app/ScreenContextWiring.h"
#include "app/ScreenReaderWiring.h"
#include "app/TimeTrackingWiring.h"
#include "app/ShortcutsPageWiring.h"
#include "app/TrayWiring.h"
#include "app/VoiceCommandsWiring.h"

namespace wiring {

// Adding a feature: make its object in the subsystem's <X>Wiring.cpp and add
// its line here, at the place of its launch step; a subsystem the program
// does not have yet is a notAvailable() line with the names of its steps.
// Each factory takes the one context; what several features share (the
// clipboard history and its Ask-AI answer, command mode, the call recording)
// is made here once and given to each, which keeps it while it lives.
FeatureList applicationFeatures(const FeatureContext &context, TrayFeatures tray)
{
    using L = LaunchStep;
    using Q = QuitStep;
    const FeatureContext &c = context;
    FeatureList list;
    auto clipboard = std::make_shared<ClipboardStoreParts>(c.services);
    auto askAI = std::make_shared<ClipboardAskAI>(c.services, clipboard);
    auto commandMode = std::make_shared<CommandMode>(c, std::move(tray.commandModeBadge));
    std::shared_ptr<CallsParts> calls = makeCallsParts(c);
    list.add(L::BeforeStatusItem, Q::None, purgeOldTakesFeature(c))
        .add(L::BeforeStatusItem, Q::None, notificationServiceFeature(c))
        .add(L::BeforeStatusItem, Q::None, clipboardPackageFeature(c));
    if (tray.urlHandler)
        list.add(L::BeforeStatusItem, Q::None, std::move(tray.urlHandler));
    else
        list.notAvailable(QStringLiteral("URL handler"), L::BeforeStatusItem, Q::None);
    list.add(L::WithViewModel, Q::AfterTheNotices, settingsFileFeature(c))
        .add(L::WithViewModel, Q::None, notchIslandFeature(c))
        .add(L::WithViewModel, Q::None, screenGlowFeature(c))
        .add(L::WithViewModel, Q::None, pasteControllerFeature(c))
        .add(L::WithViewModel, Q::None, agentAndCommandModeFeature(c, commandMode))
        .add(L::WithViewModel, Q::None, voiceAgentFeature(c))
        .add(L::WithViewModel, Q::None, voiceCommandModeFeature(c, commandMode))
        .add(L::WithViewModel, Q::AfterTheTake, screenReaderFeature(c, clipboard))
        .add(L::WithViewModel, Q::BeforeTheTake, timeTrackingFeature(c))
        .add(L::None, Q::BeforeTheTake, browserBridgeFeature(c))
        // The input's device list is read on the first turn of the event
        // loop: no key reaches a take before it, and a take reads it anyway.
        .add(L::FirstOnTheEventLoop, Q::None, audioEngineFeature(c))
        .add(L::None, Q::TheTake, unsentRecordingsFeature(c))
        .add(L::None, Q::AfterTheTake, callRecordingFeature(calls))
        .add(L::None, Q::AfterTheTake, transcriptionSocketFeature(c))
        .add(L::None, Q::AfterTheTake, chatFeature(c))
        .add(L::AfterSessionCheck, Q::None, chatViewsFeature(c))
        .add(L::AfterViewModelCallbacks, Q::None, screenContextFeature(c));
    if (tray.updates)
        list.add(L::AtTheEnd, Q::None, updaterFeature(c, tray.updates));
    else
        list.notAvailable(QStringLiteral("updater"), L::AtTheEnd, Q::None);
    list.add(L::FirstOnTheEventLoop, Q::None, recentMediaShelfFeature(c, clipboard))
        .add(L::FirstOnTheEventLoop, Q::None, projectsHubFeature(c, clipboard))
        .add(L::None, Q::None, sessionCheckFeature(c))
        .add(L::AfterSessionCheck, Q::None, voiceCommandsFeature(c))
        .add(L::None, Q::None, shortcutsPageFeature(c))
        .add(L::AfterSessionCheck, Q::None, runtimeConfigurationFeature(c))
        .add(L::AfterSessionCheck, Q::None, projectsAvailabilityFeature(c))
        .add(L::AfterSessionCheck, Q::None, localModelsFeature(c))
        .add(L::AfterSessionCheck, Q::None, meetingsFeature(c))
        .add(L::AfterSessionCheck, Q::None, meetingDetectorFeature(calls))
        .add(L::None, Q::None, playbooksFeature(c))
        .add(L::None, Q::None, homeFeature(c))
        .add(L::TurnAfterSessionCheck, Q::None, contactsFeature(c))
        .add(L::TurnAfterSessionCheck, Q::None, heapReleaseFeature(c))
        .add(L::LastOnTheEventLoop, Q::None, clipboardFeature(c, clipboard, askAI))
        .add(L::None, Q::AfterTheNotices, clipboardAIChatFeature(askAI))
        .add(L::None, Q::AfterTheNotices, clipboardHotkeysFeature(c))
        .add(L::LastOnTheEventLoop, Q::AfterTheNotices, clipboardMonitorFeature(clipboard))
        .add(L::None, Q::AfterTheNotices, clipboardHistoryFeature(clipboard))
        .add(L::None, Q::None, focusedSelectionFeature(c));
    if (tray.applicationInFront)
        list.add(L::None, Q::None, std::move(tray.applicationInFront));
    return list;
}

} // namespace wiring
