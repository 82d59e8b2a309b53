#pragma once
// The one way dictated text enters other applications: paste() decides
// whether the text waits for the running capture, goes only onto the
// clipboard, goes through the insertion controller's queue (with the setting
// "paste to last input") or is pasted into whatever has focus now; it asks the
// Auto Enter decision, reports the outcome (the paste telemetry, the success
// signal or a toast) and keeps the insertion state for the floating bar.
//
// While a window of this program is in front with one of its text inputs
// focused, the text is typed into that input, in this process; the focus
// tracking never remembers our own fields, and keys meant for another
// application never reach our windows.
//
// In the code editor "Cursor" the file names of a text become "@" references
// typed key by key, while the text between them is pasted.
//
// Keys reach whatever has the keyboard focus, so the simple paste and the
// editor's references check, before each key they send, that the application
// in front is still the one they started with and that no take records;
// otherwise they stop and leave the text (what is not typed yet) on the
// clipboard ("clipboard_only").

#include "insertion/CursorTagging.h"
#include "insertion/DictationPasteController.h"
#include "insertion/OwnTextInput.h"
#include "pipeline/InsertionTarget.h"

#include "foundation/AutoEnterDecision.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class AppSettings;
class ContentViewModel;

class DictationPasteEntry : public QObject, public InsertionTarget {
    Q_OBJECT
public:
    struct Services {
        DictationPasteController &controller;
        FrontmostApplication &applications;
        Accessibility &accessibility;
        KeySender &keys;
        Pasteboard &pasteboard;
        Clock &clock;
        Scheduler &scheduler;
        AppSettings &settings;
        qint64 ownPid = 0;
        // This program's focused text input (the onboarding's try editor).
        OwnTextInput &ownTextInput = OwnTextInput::notAvailable();
    };

    DictationPasteEntry(Services services, ContentViewModel *viewModel, QObject *parent = nullptr);

    // InsertionTarget.
    void paste(const QString &text) override;
    bool isTextInputFocused() const override;

    void drainDeferredPastes();
    void scheduleStackedPaste(const QString &text, const std::optional<QString> &appName,
                              std::optional<PasteDestination> destination);
    void insertText(const QString &text, std::optional<PasteDestination> destination);
    void simplePaste(const QString &text, const std::optional<QString> &appName);
    // The editor's "@" file references: plain pieces pasted, file names typed.
    void typeCursorTagged(const QString &text, const QList<cursortagging::Match> &matches,
                          const std::optional<QString> &appName);

    // A take is recording or starting (no keys may be sent).
    bool captureRunning() const;

Q_SIGNALS:
    // A finished text entered (before it is deferred, pasted or put on the clipboard).
    void pasteRequested(const QString &text);
    // The floating bar's inserting state: every began is followed by one ended.
    void insertionBegan();
    void insertionEnded();
    // The text landed: a short cue and the "typed" flash.
    void pasteSucceeded();
    // Accessibility is not available: the help for turning it on.
    void accessibilityHelpRequested();
    // A paste found accessibility turned on: a prompt asking for it can close.
    void accessibilityConfirmed();

private:
    bool captureActive() const;
    bool stillSafe(qint64 startPid) const;
    void typeIntoOwnTextInput(const QString &text);
    void requeuePasteIfCaptureStarted(const QString &text, const std::optional<QString> &appName,
                                      std::optional<PasteDestination> destination);
    void reportPasteOutcome(const QString &method, const std::optional<QString> &appName, const QString &text,
                            const AutoEnterDecision &decision, bool terminal, bool noPasteKey = false);
    void showInfoToast(const QString &message);
    std::optional<QString> frontmostName() const;
    std::optional<PasteDestination> rememberedDestination() const;
    QCoro::Task<void> runInsertText(QString text, std::optional<PasteDestination> destination);
    QCoro::Task<void> runSimplePaste(QString text, std::optional<QString> appName);
    QCoro::Task<void> runCursorTagged(QString text, QList<cursortagging::Match> matches,
                                      std::optional<QString> appName);

    Services m_s;
    QPointer<ContentViewModel> m_vm;
    qint64 m_nextStackedPasteAt = 0;
};
