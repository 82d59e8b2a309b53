#pragma once
// Puts text into a text field of another application: remembers the field the
// user was typing in, takes insertion requests one at a time, writes the text
// through the accessibility service or pastes it with the paste key, verifies
// that it arrived, and reports the method used.
//
// Every read of another application is asynchronous (it never blocks the GUI
// thread). The synchronous questions of the dictation pipeline
// (isTextInputFocused, focusedFieldInfo) answer from the last focus reading.
// Where the desktop announces changes of the focus (FocusEvents), the reading
// is refreshed on each announcement and nothing runs at rest; elsewhere the
// tracking tick refreshes it ten times a second.

#include "insertion/InsertionVerification.h"
#include "insertion/KeyDestination.h"
#include "insertion/PasteConditions.h"
#include "insertion/PasteTarget.h"
#include "insertion/core/PasteDestination.h"

#include "platform/FrontmostApplication.h"
#include "platform/NameTagger.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/InputEventMonitor.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/PasteRequests.h"
#include "platform/desktop/Pasteboard.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

class Clock;
class FocusEvents;
class Scheduler;

class DictationPasteController : public QObject {
    Q_OBJECT
public:
    using Target = PasteTarget;
    using Destination = PasteDestination;
    using Completion = std::function<void(const QString &method, const std::optional<QString> &appName)>;

    struct PendingInsertion {
        QString text;
        std::optional<Target> target;
        bool pressReturn = false;
        Completion completion;
        // The target's state as read while it had the focus, just before
        // (a destination read from the focused field); none for a field
        // remembered earlier.
        std::shared_ptr<const ElementState> focusedState;
        // The process that was in front then, when it is not on the
        // accessibility bus at all (0: it is, or nothing was read).
        qint64 frontWithoutAccessibility = 0;
    };

    struct AccessibilityRequest {
        RunningApplication app;
        double lastAsked = -std::numeric_limits<double>::infinity();
        bool supported = false;
        qint64 retries = 0;
    };

    struct Services {
        Accessibility &accessibility;
        FrontmostApplication &applications;
        KeySender &keys;
        Pasteboard &pasteboard;
        Clock &clock;
        Scheduler &scheduler;
        qint64 ownPid = 0;
        // What the program allows and prefers at each use; none: the
        // answers of a controller on its own (PasteConditions' defaults).
        const PasteConditions *conditions = nullptr;
        // Names that keep their capital after the caret; none: no word is
        // known as a name.
        const NameTagger *names = nullptr;
        // Announcements of focus changes; none: the focus is read on a timer.
        FocusEvents *focusEvents = nullptr;
        // The user's clicks and keys in other applications; none: only a
        // change of the window in front ends the memory of the text typed
        // into a window off the accessibility bus.
        InputEventMonitor *userInput = nullptr;
        // Who asks for the text this program puts on the clipboard: a window
        // off the accessibility bus that asks for it after its paste key has
        // pasted it; none (or not available): such windows get typed keys.
        PasteRequests *pasteRequests = nullptr;
    };

    // A window in front whose text cannot be read: off the accessibility bus,
    // a terminal, or one that shows no focused element. What is known of the
    // text before its caret: this program's own text typed there last, and
    // after it the kind of each key the user typed since (a letter, a space, a
    // sentence's end …, never the keys themselves; see InputEvent::Typed);
    // none once a click, a key that moves the caret or erases past what is
    // known came between. The window counts as a text input once anyone typed
    // text into it since it came to the front; a click alone does not make
    // it one (see KeyDestination).
    //
    // A window that came to the front is followed so from then on, while its
    // focus is read (an application that is starting may take seconds to
    // answer): the user's keys meanwhile are kept, and the reading decides
    // whether they count (a readable field, or a button, forgets them).
    struct WindowTyping {
        qint64 pid = 0;
        quint64 window = 0;
        bool typedInto = false;
        std::optional<QString> before;
        // Clicked into since it came to the front: its own input, if it has
        // one, may have the caret, so no field of another application
        // stands for it; but the click is no evidence of an input.
        bool clickedInto = false;
        // Its focus not read yet since it came to the front: typing into it
        // replaces the remembered field only once the reading says it has no
        // readable field.
        bool awaitingReading = false;
        // Its focused element is a control (a button, a list …): typing
        // there never makes it the window that takes the text.
        bool controlFocused = false;
        // What was before the caret (text typed here since it came to the
        // front) was lost to a click: some of it is likely still before it.
        bool clickedIntoText = false;
    };

    explicit DictationPasteController(Services services, QObject *parent = nullptr);
    ~DictationPasteController() override;

    // Focus tracking.
    void startTracking();
    bool isTracking() const { return m_trackingTimer != 0 || m_tracking; }
    QCoro::Task<void> rememberFocusedField(int timeoutMs);
    struct Focused {
        ElementRef element;
        ElementRef focusedWindow;
        RunningApplication app;
    };
    QCoro::Task<std::optional<Focused>> focusedElement(int timeoutMs);
    QCoro::Task<Destination> currentDestination();
    QCoro::Task<bool> isTextInputFocusedNow();
    QCoro::Task<bool> isTargetFocused(const Target &target);
    QCoro::Task<bool> isUsable(const Target &target);
    QCoro::Task<std::optional<SelectionSnapshot>> selectionSnapshot(ElementRef element);
    QCoro::Task<Target> makeTarget(const Focused &focused);
    Target targetOf(const Focused &focused, const ElementState &state) const;

    // The last focus reading of another application (at most one tick old),
    // or a text input of this program focused now.
    bool isTextInputFocused() const { return m_textInputFocused || m_conditions.ownTextInputFocused(); }
    // The description of the remembered field, as of the last reading.
    std::optional<QVariantMap> focusedFieldInfo() const;
    QCoro::Task<std::optional<QVariantMap>> readFocusedFieldInfo();
    QCoro::Task<std::optional<QString>> selectedText(ElementRef element);
    // The normalised host of the page that holds the element, when the
    // application is a web browser; none otherwise or when it cannot be read.
    QCoro::Task<std::optional<QString>> browserPageHost(const Target &target);
    // The same for the focused element of the frontmost application.
    QCoro::Task<std::optional<QString>> frontmostBrowserPageHost();

    // The insertion queue.
    void enqueue(PendingInsertion request);
    void drainQueue();
    bool isBusy() const { return m_busy; }
    QVariantMap lastPasteDiagnostics() const { return m_diagnostics; }
    const std::optional<Target> &lastTarget() const { return m_lastTarget; }
    void putOnPasteboard(const QString &text, bool concealed = false);
    QString spacedText(const QString &text, const std::optional<QString> &fieldValue, qint64 location,
                       qint64 length) const;
    const std::optional<WindowTyping> &windowTyping() const { return m_windowTyping; }
    // The window whose text cannot be read that the user typed into last (a
    // terminal, or one typed into), remembered as a field is: it replaced
    // the remembered field, and gets the text while something that is not a
    // text input is in front.
    const std::optional<RunningApplication> &lastKeyboardWindow() const { return m_lastKeyboardWindow; }
    // The application the last finished insertion went to: its target's, or
    // the window in front that its keys went to (none: neither).
    const std::optional<RunningApplication> &lastInsertionApplication() const { return m_lastInsertionApplication; }

    // Records a paste made elsewhere (the simple paste) and watches whether it
    // landed; a confirmed one is reported by manualPasteConfirmed.
    QCoro::Task<void> watchPaste(QString text, std::function<void()> perform);

    // Application requests (per process).
    const QHash<qint64, AccessibilityRequest> &accessibilityRequests() const { return m_requests; }

Q_SIGNALS:
    // One insertion finished (after the completion ran).
    void insertionFinished(const QString &method);
    // A paste by the paste key (here or by the simple paste) landed in the
    // target: Auto Enter may watch what the user does next.
    void manualPasteConfirmed(const PasteTarget &target);

private:
    struct Running;
    // The field's text and selection as read, when the selection lies inside the text.
    static std::optional<SelectionSnapshot> snapshotOf(const ElementState &state);
    QCoro::Task<void> process(PendingInsertion request);
    QCoro::Task<void> insertWithKeyboard(std::shared_ptr<Running> r, bool isRetry);
    // `frontOffTheBus`: the application in front, read with nothing waited
    // for since, when the destination's reading found it off the
    // accessibility bus; it is not asked again (none: both are asked).
    QCoro::Task<void> pasteWithoutAccessibility(std::shared_ptr<Running> r,
                                                std::optional<RunningApplication> frontOffTheBus);
    QCoro::Task<verification::Outcome> verify(const Target &target, std::optional<verification::Receipt> receipt,
                                              qint64 deadlineMs);
    QCoro::Task<void> handleVerification(std::shared_ptr<Running> r, QString method, verification::Outcome outcome,
                                         bool isRetry);
    QCoro::Task<void> finish(std::shared_ptr<Running> r, QString method, bool skipDelay,
                             std::optional<QString> returnValue);
    QCoro::Task<bool> focusTarget(const Target &target, qint64 deadlineMs);
    // The focused element of the application in front (another one) and its
    // state, read at once, with the accessibility requests of focusedElement().
    QCoro::Task<FocusedReading> readFocusedOfFront(const RunningApplication &front, int timeoutMs);
    QCoro::Task<void> sleep(qint64 ms);
    void requestAccessibility(const RunningApplication &app, bool missingFocus);
    bool pressKeyFor(const Target &target, KeySender::Key key);
    // Types the text into the window in front, each key while that window is
    // still in front and no take records; how much of it was typed.
    // `frontJustRead`: `front` was read in front with nothing waited for
    // since (the first burst's check of the window is that reading).
    qsizetype typeInto(const RunningApplication &front, const QString &text, bool frontJustRead = false);
    // The window in front has no text to read (off the bus, a terminal, no
    // focused element): its typing is followed from now on, while it stays
    // in front.
    WindowTyping &followTyping(const RunningApplication &front);
    void userInput(const InputEvent &event);
    // The window in front not read since it came there: its typing is
    // followed until the reading answers.
    void followUnreadFront(const std::optional<RunningApplication> &front);
    // The reading of the window in front answered: its typing followed
    // meanwhile counts when it takes typed text, else it is forgotten.
    void settleTyping(const RunningApplication &front, bool takesTypedText);
    bool isWindowRead(const RunningApplication &front) const;
    void rememberOwnInsertion(const RunningApplication &front, const QString &text);
    void rememberKeyboardWindow(const RunningApplication &front);
    // Brings the remembered keyboard window to the front and types there;
    // false when it is not running (nothing done).
    QCoro::Task<bool> insertIntoKeyboardWindow(std::shared_ptr<Running> r);
    // A terminal whose screen is on the accessibility bus (VTE's): the take
    // goes in by its paste key and is read back on the screen. False when
    // the screen cannot be read (nothing sent: the keys are typed instead).
    QCoro::Task<bool> pasteIntoTerminalScreen(std::shared_ptr<Running> r, RunningApplication front);
    // A window off the bus that is no terminal or keyboard editor: the paste
    // key, confirmed by the window's own request for the clipboard's text.
    // NotSent: the window is no longer in front (or no keys now); Skipped:
    // the clipboard is not ours, so no request would come (the keys are
    // typed); Unknown: another program took the clipboard over meanwhile,
    // and the paste may have been served by it.
    enum class AskedPaste { NotSent, Skipped, Asked, NotAsked, Unknown };
    // `frontJustRead`: `front` was read in front with nothing waited for
    // since (it is not read again before the key).
    QCoro::Task<AskedPaste> pasteConfirmedByRequest(std::shared_ptr<Running> r, RunningApplication front,
                                                    bool frontJustRead);
    bool pastesByRequest(const RunningApplication &front) const;
    // The window in front shows a terminal's screen: it is kept to read
    // back what is pasted there.
    // `reading`: its state as just read with it (none: not read).
    void noteTerminalScreen(const RunningApplication &front, ElementRef screen, const ElementState *reading = nullptr);
    // Stops following the window in front; `keep`: its typing is kept for
    // when it comes back (another window came to the front).
    void forgetWindowTyping(const QString &why, bool keep = false);
    // The typing of the window in front, as followed while it is there or
    // kept from its last time in front (none: nobody typed or clicked there).
    bool typedOrClickedInto(const RunningApplication &front) const;
    // Keeps the typing followed now when it is the remembered keyboard window's.
    void keepKeyboardWindowTyping();
    // Forgets the window's typing when another window (not this program's)
    // is in front.
    void noteFront(const std::optional<RunningApplication> &front);
    // Whether the window in front, which shows no readable text field, takes
    // the text as a text input of its own: a terminal (by its class or its
    // focused element's role), or one typed into since it came to the front.
    bool takesTypedText(const RunningApplication &front, bool terminalRole) const;
    // The user typed text into the window in front since it came there (or
    // this program's text landed there).
    bool typedInto(const RunningApplication &front) const;
    // Reads the focus after delayMs, or sooner when a reading is due sooner.
    void scheduleReading(qint64 delayMs);
    void readFocus();
    void afterReading();
    bool focusAnnounced() const;
    double uptimeSeconds() const;

    Services m_s;
    PasteConditions m_ownConditions;
    const PasteConditions &m_conditions;
    QHash<qint64, AccessibilityRequest> m_requests;
    std::optional<Target> m_lastTarget;
    std::optional<QVariantMap> m_lastFieldInfo;
    bool m_textInputFocused = false;
    QVariantMap m_diagnostics;
    std::deque<PendingInsertion> m_pending;
    bool m_busy = false;
    bool m_tracking = false;
    bool m_tickRunning = false;
    quint64 m_trackingTimer = 0;
    qint64 m_readingDueMs = 0;
    // An announcement came since the last reading began.
    bool m_focusMoved = false;
    // When the last reading is to be taken again though nothing is announced
    // (this program in front, an element that could not be read); 0: never.
    qint64 m_readAgainMs = 0;
    int m_unsettledReadings = 0;
    std::optional<WindowTyping> m_windowTyping;
    // The window whose focus was read last (pid, window).
    std::optional<std::pair<qint64, quint64>> m_windowRead;
    std::optional<RunningApplication> m_lastKeyboardWindow;
    std::optional<RunningApplication> m_lastInsertionApplication;
    // The terminal screen seen last (a window's focused element of the
    // terminal role).
    struct TerminalScreen {
        qint64 pid = 0;
        quint64 window = 0;
        ElementRef element;
        // Its text and cursor as read with the destination, and when
        // (monotonic ms); used by the paste that follows at once.
        std::optional<ElementState> reading;
        qint64 readAtMs = 0;
    };
    std::optional<TerminalScreen> m_terminalScreen;
    // That window's typing while another window is in front: what was typed
    // there still stands before its caret when the text goes there.
    std::optional<WindowTyping> m_keyboardWindowTyping;
    // The typing of windows that were in front before, kept for when they
    // come back (Alt+Tab away and back): by (pid, window), the latest few.
    QList<WindowTyping> m_typingAway;
    // Watching the user's clicks and keys while a window's typing is followed.
    bool m_inputWatch = false;
    // Synthetic keys until then are this program's own (its typing's keys
    // come back through the monitor after it has typed them).
    qint64 m_ownKeysUntilMs = 0;
    static constexpr qint64 kOwnKeysEchoMs = 500;
};
