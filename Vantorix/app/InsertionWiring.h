#pragma once
// The desktop side of the program: the frontmost-application reader, the
// accessibility, key and clipboard layers, and on top of them the insertion
// of dictated text into other applications.

#include "pipeline/DictationRoles.h"
#include "pipeline/TranscriptRouter.h"

#include <QPointer>

#include <functional>
#include <memory>

class ActiveAutoEnterPanelController;
class ActiveAutoEnterRowModel;
class ActiveAutoEnterTarget;
class AutoSendSuggestionController;
class ContentViewModel;
class FrontmostApplication;
class QWidget;
class DictationPasteController;
class FocusEvents;
class DictationPasteEntry;
class InsertionTarget;
class OnDemandInputEventMonitor;
class OwnTextInput;
class AppServices;
class PasteConditions;

namespace wiring {

class AccountShell;
class AccountWindows;
class FloatingSurfaces;

// Installs the desktop layers (the X11 ones; when headless is true only the
// clipboard and the application in front) and hands the frontmost
// application's name to the dictation pipeline. Called by installServices().
void installDesktopServices(AppServices &app, bool headless);
// Hands the installed frontmost application's name to the dictation pipeline.
void installFrontmostNameReader(FrontmostApplication &applications);

// The router's hooks that belong to text insertion: the slash rule, then
// lower-cased web addresses.
TranscriptRouter::Hooks insertionRouterHooks();

// The insertion controller and the paste entry of one dictation pipeline, over
// the installed desktop layers and the shared settings. It is made before the
// view model, whose take start reads the focused field through it; attach()
// then gives it the view model and makes the paste entry.
class InsertionSide : public FocusedFieldReader {
public:
    explicit InsertionSide(AppServices &app);
    ~InsertionSide() override;
    InsertionSide(const InsertionSide &) = delete;
    InsertionSide &operator=(const InsertionSide &) = delete;

    // The take start's look at the focused field (a fresh reading starts for
    // the next take; the answer is the last one).
    FocusSnapshot focusSnapshot() override;
    QCoro::Task<FocusSnapshot> readFocusSnapshot() override;
    // Makes the paste entry for the view model; once.
    void attach(ContentViewModel &viewModel);

    // The paste entry (after attach()).
    InsertionTarget &target();
    DictationPasteController &controller() { return *m_controller; }
    DictationPasteEntry &entry() { return *m_entry; }
    AutoSendSuggestionController &suggestion() { return *m_suggestion; }
    // Whether the monitor of the user's keys is open: only while the
    // suggestion of Auto Enter watches after a paste.
    bool keyEventsOpen() const;
    // The queue's drain when the capture is idle.
    void connectPipeline(ContentViewModel &viewModel);
    // What the user sees of insertions: the bar's inserting state and typed
    // flash, the Auto Enter offer and its cards, and the accessibility help,
    // which a paste with accessibility on closes (with the account windows'
    // accessibility prompt, when accountWindows gives them).
    void connectShell(FloatingSurfaces &surfaces, AccountShell &account,
                      std::function<AccountWindows *()> accountWindows = {});

    // The application in front before the popover opened, for its Auto Enter
    // row; refreshed at creation and whenever the popover opens.
    ActiveAutoEnterTarget &activeAutoEnterTarget() { return *m_activeTarget; }
    ActiveAutoEnterRowModel &activeAutoEnterRow() { return *m_activeRow; }
    void refreshActiveAutoEnterTarget();
    // Hangs the Auto Enter panel under the popover while it is shown; dismiss
    // closes the popover (Escape, a click elsewhere in the program).
    void attachAutoEnterPanel(QWidget *popover, std::function<void()> dismiss);
    ActiveAutoEnterPanelController *autoEnterPanel() const { return m_panel.get(); }

private:
    AppServices &m_app;
    QPointer<ContentViewModel> m_vm;
    std::unique_ptr<OwnTextInput> m_ownInput;
    std::unique_ptr<OnDemandInputEventMonitor> m_keyEvents;
    // The user's keys and clicks after text typed into a window off the
    // accessibility bus (the next take's spacing).
    std::unique_ptr<OnDemandInputEventMonitor> m_userInput;
    std::unique_ptr<PasteConditions> m_conditions;
    std::unique_ptr<FocusEvents> m_focusEvents;
    std::unique_ptr<DictationPasteController> m_controller;
    std::unique_ptr<DictationPasteEntry> m_entry;
    std::unique_ptr<AutoSendSuggestionController> m_suggestion;
    std::unique_ptr<ActiveAutoEnterTarget> m_activeTarget;
    std::unique_ptr<ActiveAutoEnterRowModel> m_activeRow;
    std::unique_ptr<ActiveAutoEnterPanelController> m_panel;
    std::unique_ptr<QObject> m_context;
};

}
