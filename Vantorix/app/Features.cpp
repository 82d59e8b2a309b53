#include "app/Features.h"

#include "app/ClipboardFeatureWiring.h"
#include "app/ClipboardAIWiring.h"
#include "app/ClipboardStoreWiring.h"
#include "app/ContactsWiring.h"
#include "app/AgentWiring.h"
#include "app/CallsWiring.h"
#include "app/ChatWiring.h"
#include "app/ChatViewsWiring.h"
#include "app/FeatureCoresWiring.h"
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
FeatureList applicationFeatures(FeatureParts parts)
{
    using L = LaunchStep;
    using Q = QuitStep;
    TrayDictation &dictation = parts.dictation;
    AppServices &app = parts.cores.app;
    FeatureList list;
    std::shared_ptr<CallsParts> calls = makeCallsParts(app, dictation);
    list.add(L::BeforeStatusItem, Q::None, purgeOldTakesFeature(app))
        .add(L::BeforeStatusItem, Q::None, notificationServiceFeature(parts.cores))
        .add(L::BeforeStatusItem, Q::None, clipboardPackageFeature(app));
    if (parts.urlHandler)
        list.add(L::BeforeStatusItem, Q::None, std::move(parts.urlHandler));
    else
        list.notAvailable(QStringLiteral("URL handler"), L::BeforeStatusItem, Q::None);
    list.add(L::WithViewModel, Q::AfterTheNotices, settingsFileFeature(app, dictation))
        .add(L::WithViewModel, Q::None, notchIslandFeature(dictation))
        .add(L::WithViewModel, Q::None, screenGlowFeature(dictation))
        .add(L::WithViewModel, Q::None, pasteControllerFeature(dictation))
        .add(L::WithViewModel, Q::None, agentAndCommandModeFeature(parts.cores, dictation))
        .add(L::WithViewModel, Q::None, voiceAgentFeature(app))
        .add(L::WithViewModel, Q::None, voiceCommandModeFeature(parts.cores, dictation))
        .add(L::WithViewModel, Q::AfterTheTake, screenReaderFeature(app, dictation))
        .add(L::WithViewModel, Q::BeforeTheTake, timeTrackingFeature(parts.cores))
        .add(L::None, Q::BeforeTheTake, browserBridgeFeature(dictation))
        .add(L::WithViewModel, Q::None, audioEngineFeature(dictation))
        .add(L::None, Q::TheTake, unsentRecordingsFeature(dictation))
        .add(L::None, Q::AfterTheTake, callRecordingFeature(calls))
        .add(L::None, Q::AfterTheTake, transcriptionSocketFeature(app))
        .add(L::None, Q::AfterTheTake, chatFeature(dictation))
        .add(L::AfterSessionCheck, Q::None, chatViewsFeature(dictation))
        .add(L::AfterViewModelCallbacks, Q::None, screenContextFeature(app, dictation));
    if (parts.updates)
        list.add(L::AtTheEnd, Q::None, updaterFeature(parts.updates, dictation));
    else
        list.notAvailable(QStringLiteral("updater"), L::AtTheEnd, Q::None);
    list.add(L::FirstOnTheEventLoop, Q::None, recentMediaShelfFeature(app, *parts.cores.clipboardStore))
        .add(L::FirstOnTheEventLoop, Q::None, projectsHubFeature(app, *parts.cores.clipboardStore))
        .add(L::None, Q::None, sessionCheckFeature(app, dictation))
        .add(L::AfterSessionCheck, Q::None, voiceCommandsFeature(dictation))
        .add(L::None, Q::None, shortcutsPageFeature(dictation, parts.cores))
        .add(L::AfterSessionCheck, Q::None, runtimeConfigurationFeature(app))
        .add(L::AfterSessionCheck, Q::None, projectsAvailabilityFeature(app))
        .add(L::AfterSessionCheck, Q::None, localModelsFeature(app, dictation))
        .add(L::AfterSessionCheck, Q::None, meetingsFeature(app))
        .add(L::AfterSessionCheck, Q::None, meetingDetectorFeature(calls))
        .add(L::None, Q::None, playbooksFeature())
        .add(L::None, Q::None, homeFeature(app, dictation))
        .add(L::TurnAfterSessionCheck, Q::None, contactsFeature(dictation))
        .add(L::TurnAfterSessionCheck, Q::None, heapReleaseFeature(app, dictation))
        .add(L::LastOnTheEventLoop, Q::None,
             clipboardFeature(parts.cores, dictation, clipboardAskAIParts(*parts.cores.clipboardAskAI)))
        .add(L::None, Q::AfterTheNotices, clipboardAIChatFeature(*parts.cores.clipboardAskAI))
        .add(L::None, Q::AfterTheNotices, clipboardHotkeysFeature(dictation))
        .add(L::LastOnTheEventLoop, Q::AfterTheNotices, clipboardMonitorFeature(parts.cores))
        .add(L::None, Q::AfterTheNotices, clipboardHistoryFeature(parts.cores))
        .add(L::None, Q::None, focusedSelectionFeature(dictation));
    if (parts.applicationInFront)
        list.add(L::None, Q::None, std::move(parts.applicationInFront));
    return list;
}

} // namespace wiring
