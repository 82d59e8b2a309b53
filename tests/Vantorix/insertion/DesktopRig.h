#pragma once
// An insertion controller on a simulated desktop with a hand-driven clock:
// one application in front ("Notes", pid 100) unless a test adds more.

#include "insertion/AppClassification.h"
#include "insertion/DictationPasteController.h"
#include "insertion/PasteConditions.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/memory/MemoryNameTagger.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryFocusEvents.h"
#include "platform/desktop/memory/MemoryInputEventMonitor.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/MemoryPasteRequests.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "screencontext/browserpage/BrowserVerdicts.h"

#include <functional>

struct DesktopRig {
    struct Result {
        QString method;
        std::optional<QString> appName;
    };
    // The program's answers, as a test sets them: keys follow keysAllowed
    // (no keys while the rig records, unless a test says otherwise).
    struct Conditions : PasteConditions {
        std::function<bool()> keysAllowed;
        bool spacing = false;
        bool allowsKeyboardEvents() const override { return keysAllowed(); }
        bool spacesAfterSentenceEnd() const override { return spacing; }
    };

    platform::MemoryServices platform;
    // The browsers of the simulated desktop: its https handlers.
    QStringList httpsHandlers{QStringLiteral("firefox"), QStringLiteral("google-chrome")};
    BrowserVerdicts browsers{[this] { return std::optional<QStringList>(httpsHandlers); }};
    SimulatedDesktop desktop{&platform.clock()};
    MemoryAccessibility accessibility{desktop};
    MemoryKeySender keys{desktop};
    MemoryPasteboard pasteboard{desktop};
    // What applications ask for this program's clipboard: not seen until a
    // test sets `pasteRequests.watching` (a desktop without them).
    MemoryPasteRequests pasteRequests{desktop, platform.clock()};
    Conditions conditions;
    MemoryNameTagger names{{QStringLiteral("Anna")}};
    // The user's keys and clicks, as a test delivers them.
    MemoryInputEventMonitor userInput;
    DictationPasteController controller{{accessibility, desktop.applications(), keys, pasteboard, platform.clock(),
                                         platform.clock(), kOwnPid, &conditions, &names, nullptr, &userInput,
                                         &pasteRequests}};
    bool recording = false;
    QList<Result> results;

    static constexpr qint64 kOwnPid = 1;
    static constexpr qint64 kNotes = 100;

    DesktopRig()
    {
        classification::installBrowserVerdicts(&browsers);
        conditions.keysAllowed = [this] { return !recording; };
        launch(kNotes, QStringLiteral("Notes"), QStringLiteral("notes"));
    }
    ~DesktopRig() { classification::installBrowserVerdicts(nullptr); }

    void launch(qint64 pid, const QString &name, const QString &desktopId)
    {
        desktop.applications().launch({pid, name, desktopId, {}, 0});
    }

    // A focused field of an application (Notes by default).
    int focusedField(SimulatedDesktop::Field field = {})
    {
        if (field.pid == 0)
            field.pid = kNotes;
        const int id = desktop.addField(field);
        desktop.focusField(id);
        return id;
    }

    std::optional<PasteTarget> remember()
    {
        controller.rememberFocusedField(200);
        return controller.lastTarget();
    }

    // The user types a space into the window in front (its watch is told
    // the key's kind): from then on it is known to take typed text.
    void userTypesInFront()
    {
        remember();
        InputEvent key;
        key.typed = InputEvent::Typed::Space;
        userInput.deliver(key);
    }

    void insert(const QString &text, std::optional<PasteTarget> target = std::nullopt, bool pressReturn = false)
    {
        controller.enqueue(
            {text, std::move(target), pressReturn, [this](const QString &method, const std::optional<QString> &app) {
                 results << Result{method, app};
             }});
    }

    void advance(qint64 ms = 4000) { platform.clock().advance(ms); }
    QString value(int field) { return desktop.field(field).value; }
};
