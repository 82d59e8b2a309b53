#include "shell/InsertionWiring.h"

#include "insertion/AutoSendSuggestionController.h"
#include "insertion/DictationPasteController.h"
#include "insertion/DictationPasteEntry.h"
#include "insertion/core/DictationTextRules.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/TakeFiles.h"

#include "audio/DictationSounds.h"
#include "foundation/AppSettings.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/InputEventMonitor.h"
#include "platform/UserDefaults.h"
#include "platform/KeySender.h"
#include "platform/Pasteboard.h"
#include "platform/linux/LinuxAccessibility.h"
#include "platform/linux/LinuxFrontmostApplication.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XInputEventMonitor.h"
#include "platform/linux/XTestKeySender.h"
#include "platform/memory/MemoryAccessibility.h"
#include "platform/memory/MemoryInputEventMonitor.h"
#include "platform/memory/MemoryKeySender.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/memory/SimulatedDesktop.h"

#include <QCoreApplication>
#include <QPointer>

namespace wiring {

namespace {
void installFrontmostNameReader()
{
    takes::installFrontmostApplicationReader([]() -> std::optional<QString> {
        const std::optional<RunningApplication> app = FrontmostApplication::shared().frontmost();
        if (!app || app->name.isEmpty())
            return std::nullopt;
        return app->name;
    });
}
} // namespace

TranscriptRouter::Hooks insertionRouterHooks()
{
    TranscriptRouter::Hooks hooks;
    hooks.applyTextRules = [](const QString &text) {
        return DictationTextRules::lowercaseDomains(DictationTextRules::applySlashRule(text));
    };
    return hooks;
}

SimulatedDesktop &installSimulatedDesktop()
{
    static SimulatedDesktop desktop;
    static MemoryAccessibility accessibility(desktop);
    static MemoryKeySender keys(desktop);
    static MemoryPasteboard pasteboard(desktop);
    static MemoryInputEventMonitor monitor;
    InputEventMonitor::installShared(&monitor);
    desktop.setScheduler(&Scheduler::shared());
    FrontmostApplication::installShared(&desktop.applications());
    Accessibility::installShared(&accessibility);
    KeySender::installShared(&keys);
    Pasteboard::installShared(&pasteboard);
    installFrontmostNameReader();
    return desktop;
}

void installDesktopServices(bool headless)
{
    if (headless) {
        installSimulatedDesktop();
        return;
    }
    // Without a display the frontmost-application reader stays "not
    // available" and says so; without an accessibility bus nothing is
    // trusted and texts end on the clipboard.
    static LinuxFrontmostApplication frontmost;
    static LinuxAccessibility accessibility;
    static XTestKeySender keys;
    static QtPasteboard pasteboard;
    static XInputEventMonitor monitor;
    FrontmostApplication::installShared(&frontmost);
    InputEventMonitor::installShared(&monitor);
    Accessibility::installShared(&accessibility);
    KeySender::installShared(&keys);
    Pasteboard::installShared(&pasteboard);
    installFrontmostNameReader();
}

InsertionSide::InsertionSide(ContentViewModel &viewModel)
{
    const qint64 ownPid = QCoreApplication::applicationPid();
    m_controller = std::make_unique<DictationPasteController>(DictationPasteController::Services{
        Accessibility::shared(), FrontmostApplication::shared(), KeySender::shared(), Pasteboard::shared(),
        Clock::shared(), Scheduler::shared(), ownPid});
    AppSettings &settings = AppSettings::shared();
    QPointer<ContentViewModel> vm(&viewModel);
    m_controller->isTrackingEnabled = [&settings] { return settings.pasteToLastInput(); };
    m_controller->spacesAfterSentenceEnd = [&settings] { return settings.spaceAfterSentenceEnd(); };
    m_controller->dictionaryWords = [vm] { return vm ? vm->dictionaryWords() : QStringList(); };
    m_controller->allowsKeyboardEvents = [vm] { return vm && !vm->isRecording() && !vm->isStartingRecording; };

    m_entry = std::make_unique<DictationPasteEntry>(
        DictationPasteEntry::Services{*m_controller, FrontmostApplication::shared(), Accessibility::shared(),
                                      KeySender::shared(), Pasteboard::shared(), Clock::shared(), Scheduler::shared(),
                                      settings, ownPid},
        &viewModel);
    QObject::connect(m_entry.get(), &DictationPasteEntry::pasteSucceeded, m_entry.get(), [] {
        if (DictationSounds::isEnabled())
            DictationSounds::shared().playStop();
    });
    m_suggestion = std::make_unique<AutoSendSuggestionController>(AutoSendSuggestionController::Services{
        *m_controller, FrontmostApplication::shared(), InputEventMonitor::shared(), settings,
        UserDefaults::standard(), Clock::shared(), Scheduler::shared()});
    AutoSendSuggestionController *suggestion = m_suggestion.get();
    m_controller->onManualPasteConfirmed = [suggestion](const PasteTarget &target) {
        suggestion->watchAfterPaste(target);
    };
    // The notification cards that show the offer are not part of this program
    // yet: the offer is logged.
    QObject::connect(m_suggestion.get(), &AutoSendSuggestionController::offerRequested, m_suggestion.get(),
                     [](const QString &message) { verboseLog(QStringLiteral("[AutoSend] ") + message); });
    m_controller->startTracking();
}

InsertionSide::~InsertionSide() = default;

InsertionTarget &InsertionSide::target() { return *m_entry; }

void InsertionSide::connectPipeline(ContentViewModel &viewModel)
{
    DictationPasteController *controller = m_controller.get();
    viewModel.focusSnapshot = [controller] {
        // A fresh reading for the next tick; the answer is the last one.
        startDetached(controller->rememberFocusedField(200), QStringLiteral("[DictationPaste] take start"));
        ContentViewModel::FocusSnapshot snapshot;
        if (const auto info = controller->focusedFieldInfo())
            snapshot.fieldInfo = *info;
        snapshot.textInputFocused = controller->isTextInputFocused();
        return snapshot;
    };
    QPointer<DictationPasteEntry> entry(m_entry.get());
    viewModel.onCaptureIdle = [entry] {
        if (entry)
            entry->drainDeferredPastes();
    };
}

}
