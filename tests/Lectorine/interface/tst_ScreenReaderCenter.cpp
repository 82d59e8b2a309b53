// The reader center: the key held only while the reader is on (and released
// before another is registered), reading the selection of the application in
// front, the voice route and its notices, and the bar's life around a
// reading.

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/CloudSynthesis.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/ReaderHotKey.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "Lectorine/interface/SelectionCopy.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/audio/memory/MemoryClipPlayer.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryKeySender.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryPointerClicks.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"
#include "platform/memory/MemoryDistributedNotifications.h"
#include "platform/memory/MemoryEventMonitorSource.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "platform/memory/MemoryReaderBus.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <QTimer>

#include <cstdlib>

namespace {

constexpr qint64 kOwnPid = 10;
constexpr qint64 kEditorPid = 20;

// Answers every synthesis at once with a clip of 300 ms a word.
class InstantCloud : public CloudSynthesis {
public:
    QStringList texts;
    QString failure; // a failure every synthesis ends with; empty: none
    QCoro::Task<AzureAudio> synthesize(QString text, QString) override
    {
        texts.append(text);
        if (!failure.isEmpty()) {
            // As a service fails: a moment after it was asked.
            QTimer later;
            later.setSingleShot(true);
            later.start(1);
            co_await later;
            throw AzureFailure(failure);
        }
        QList<AzureMark> marks;
        const int words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        for (int i = 0; i < words; ++i)
            marks.append({double(i * 300), i});
        co_return AzureAudio{MemoryClipPlayer::clip(words * 300), marks};
    }
    void cancelAll() override {}
};

// The desktop's keys; with `alsoCopiedAfter` another copy lands on the
// clipboard right after the application's own.
class CopyingKeys : public MemoryKeySender {
public:
    CopyingKeys(SimulatedDesktop &desktop) : MemoryKeySender(desktop), m_desktop(desktop) {}
    std::optional<QString> alsoCopiedAfter;
    bool press(Key key) override
    {
        const bool sent = MemoryKeySender::press(key);
        if (key == Key::Copy && alsoCopiedAfter)
            m_desktop.replaceClipboardByUser(*alsoCopiedAfter);
        return sent;
    }

private:
    SimulatedDesktop &m_desktop;
};

class SiblingStandIn : public SpeechLink {
public:
    QList<QVariantMap> sent;
    bool send(const QVariantMap &request) override
    {
        sent.append(request);
        return true;
    }
};

struct CenterRig {
    ManualClock clock;
    UserDefaults defaults;
    ScreenReaderSettings settings{defaults};
    SimulatedDesktop desktop{&clock};
    MemoryAccessibility accessibility{desktop};
    MemoryHotkeyGrabber keys{clock};
    MemoryLanguageGuess language;
    InstantCloud cloud;
    MemoryReaderBus siblingBus;
    MemoryDistributedNotifications notices;
    MemoryEventMonitorSource events;
    MemoryPointerClicks pointer{desktop};
    SiblingStandIn sibling;
    bool siblingAnswers = false;
    std::shared_ptr<MemoryClipLog> clips = std::make_shared<MemoryClipLog>();
    ScreenNarrator narrator{ScreenNarrator::Roles{
        &sibling, &cloud,
        [this] { return std::unique_ptr<ClipPlayer>(std::make_unique<MemoryClipPlayer>(clock, clock, clips)); },
        &clock}};
    MemoryPasteboard pasteboard{desktop};
    CopyingKeys typed{desktop};
    // The clipboard history's concealment: how often it was asked for, and
    // the clipboard's text when it ended.
    int concealed = 0;
    QStringList revealedWith;
    SelectionCopy copier{
        pasteboard, typed, clock,
        SelectionCopy::Sources{desktop.applications(),
                               [](const RunningApplication &app) { return app.desktopId == QLatin1String("xterm"); }},
        SelectionCopy::Hooks{[this] { ++concealed; },
                             [this] { revealedWith << desktop.clipboardText().value_or(QString()); }}};
    ScreenSelectionReader selection{accessibility,
                                    [this](qint64 pid) {
                                        primaryAskedFor.append(pid);
                                        return primary;
                                    },
                                    &copier};
    std::optional<QString> primary;
    QList<qint64> primaryAskedFor;
    bool keySaved = true;
    int willRead = 0;
    int settingsOpened = 0;
    std::unique_ptr<ScreenReaderCenter> center;

    explicit CenterRig(bool enabledAtStart = false, bool trustedAtStart = true)
    {
        settings.setEnabled(enabledAtStart);
        desktop.trusted = trustedAtStart;
        desktop.applications().launch({kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix")});
        desktop.applications().launch({kEditorPid, QStringLiteral("Editor"), QStringLiteral("editor")});
        ScreenReaderCenter::Roles roles;
        roles.settings = &settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &desktop.applications();
        roles.selection = &selection;
        roles.hotkeys = &keys;
        roles.scheduler = &clock;
        roles.trusted = [this] { return desktop.trusted; };
        roles.hasCloudKey = [this]() -> QCoro::Task<bool> { co_return keySaved; };
        roles.browserInstalled = [] { return false; };
        roles.siblingRoute = [this] { return siblingAnswers; };
        roles.sibling = &siblingBus;
        roles.notifications = &notices;
        roles.ownPid = kOwnPid;
        roles.accessibility = &accessibility;
        roles.events = &events;
        roles.defaults = &defaults;
        roles.clock = &clock;
        roles.clicks = &pointer;
        pointer.ownerAt = [](QPoint) { return kEditorPid; };
        center = std::make_unique<ScreenReaderCenter>(roles);
        ScreenReaderHost host;
        host.name = QStringLiteral("Vantorix");
        host.willRead = [this] { ++willRead; };
        host.openSettings = [this] { ++settingsOpened; };
        host.ownSelection = [] { return std::optional<QString>(); };
        center->start(host);
    }

    void select(const QString &value, TextRange range, bool secure = false)
    {
        SimulatedDesktop::Field f;
        f.pid = kEditorPid;
        f.value = value;
        f.selection = range;
        f.secure = secure;
        desktop.focusField(desktop.addField(f));
    }
    int pressKey() { return keys.pressHotKey(0x72, keymods::super | keymods::alt); }

    // A field whose text lies in lines of `lineChars` units, 10 wide and 20
    // high each, from (110, 210) in a frame 800 wide and `height` high at
    // (100, 200).
    int layOut(const QString &value, TextRange range, int lineChars = 0, double height = 100)
    {
        SimulatedDesktop::Field f;
        f.pid = kEditorPid;
        f.value = value;
        f.selection = range;
        f.frame = QRectF(100, 200, 800, height);
        f.charWidth = 10;
        f.lineHeight = 20;
        f.padding = 10;
        f.lineChars = lineChars;
        const int id = desktop.addField(f);
        desktop.focusField(id);
        return id;
    }
    void mouse(MonitoredEvent::Type type, QPointF at)
    {
        MonitoredEvent e;
        e.type = type;
        e.globalPosition = at;
        events.deliver(e);
    }
    // A drag from one point to another, as the user selects.
    void drag(QPointF from, QPointF to)
    {
        mouse(MonitoredEvent::Type::LeftMouseDown, from);
        mouse(MonitoredEvent::Type::LeftMouseUp, to);
    }
    void doubleClick(QPointF at)
    {
        for (int i = 0; i < 2; ++i) {
            mouse(MonitoredEvent::Type::LeftMouseDown, at);
            mouse(MonitoredEvent::Type::LeftMouseUp, at);
        }
    }
    // Starts reading the laid-out selection and lets its audio begin.
    void readLaidOut()
    {
        settings.setEnabled(true);
        pressKey();
        QTRY_VERIFY(narrator.isReading());
        QTRY_VERIFY(narrator.audioStarted());
        QTRY_COMPARE(clips->played.size(), 1);
    }
};

} // namespace

class ScreenReaderCenterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theKeyFollowsTheSettings_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<quint32>("keysym");
        QTest::addColumn<quint32>("modifiers");
        QTest::newRow("Super+Alt+R") << QStringLiteral("commandOptionR") << quint32(0x72)
                                     << quint32(keymods::super | keymods::alt);
        QTest::newRow("Alt+Escape") << QStringLiteral("optionEscape") << quint32(0xff1b) << quint32(keymods::alt);
        QTest::newRow("Ctrl+Alt+R") << QStringLiteral("controlOptionR") << quint32(0x72)
                                    << quint32(keymods::control | keymods::alt);
        QTest::newRow("case-different value: the default")
            << QStringLiteral("CommandOptionR") << quint32(0x72) << quint32(keymods::super | keymods::alt);
    }
    void theKeyFollowsTheSettings()
    {
        QFETCH(QString, shortcut);
        QFETCH(quint32, keysym);
        QFETCH(quint32, modifiers);
        CenterRig rig; // a fresh install: off, nothing held
        QVERIFY(rig.keys.registrations().isEmpty());
        QCOMPARE(rig.defaults.object(readersettings::kEnabled.name), QVariant(false));
        rig.defaults.setString(readersettings::kShortcut.name, shortcut);
        rig.settings.setShortcut(ScreenReaderSettings(rig.defaults).shortcut());
        QVERIFY(rig.keys.registrations().isEmpty());
        rig.settings.setEnabled(true);
        QVERIFY(rig.keys.isRegistered(keysym, modifiers));
        QCOMPARE(rig.keys.registrations().size(), 1);
        // Another shortcut: the old key goes first.
        rig.settings.setShortcut(ReaderShortcut::Off);
        QVERIFY(rig.keys.registrations().isEmpty());
        rig.settings.setShortcut(ReaderShortcut::ControlOptionR);
        QCOMPARE(rig.keys.registrations().size(), 1);
        rig.settings.setEnabled(false);
        QVERIFY(rig.keys.registrations().isEmpty());
    }

    void standingAsideForTheSibling_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("siblingRuns");
        QTest::addColumn<int>("siblingReader"); // -1: no answer, 0 off, 1 on
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("deferringTo");
        QTest::newRow("off") << false << false << -1 << false << QString();
        QTest::newRow("on, alone") << true << false << -1 << true << QString();
        QTest::newRow("sibling without an answer") << true << true << -1 << false << QStringLiteral("Vellumtide");
        QTest::newRow("sibling reading") << true << true << 1 << false << QStringLiteral("Vellumtide");
        QTest::newRow("sibling's reader off") << true << true << 0 << true << QString();
        QTest::newRow("off, sibling reading") << false << true << 1 << false << QStringLiteral("Vellumtide");
    }
    void standingAsideForTheSibling()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, siblingRuns);
        QFETCH(int, siblingReader);
        QFETCH(bool, active);
        QFETCH(QString, deferringTo);
        CenterRig rig;
        rig.siblingBus.setSibling(siblingRuns,
                                  siblingReader < 0 ? std::nullopt : std::optional<bool>(siblingReader == 1));
        rig.settings.setEnabled(enabled);
        QCOMPARE(rig.center->isActive(), active);
        QCOMPARE(rig.center->deferringTo().value_or(QString()), deferringTo);
        QCOMPARE(rig.center->keyHeld(), active);
        // Only a change of the activity is announced.
        QCOMPARE(rig.notices.postedCount(ScreenReaderCenter::kChangedNotification), active ? 1 : 0);
        // The sibling quits: an enabled reader takes over the key.
        rig.siblingBus.setSibling(false, std::nullopt);
        QTRY_COMPARE(rig.center->keyHeld(), enabled);
        QCOMPARE(rig.notices.postedCount(ScreenReaderCenter::kChangedNotification), enabled ? 1 : 0);
    }

    void aTakenKeyIsTold()
    {
        CenterRig rig;
        rig.keys.holdElsewhere(0x72, keymods::super | keymods::alt);
        QSignalSpy refused(rig.center.get(), &ScreenReaderCenter::keyRefused);
        rig.settings.setEnabled(true);
        QCOMPARE(refused.count(), 1);
        QVERIFY(!rig.center->keyHeld());
    }

    void theKeyReadsTheSelectionAndEndsIt()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.select(QStringLiteral("Before. Hello there world. After."), {8, 18});
        QCOMPARE(rig.pressKey(), 0);
        QTRY_VERIFY(rig.narrator.isReading());
        QCOMPARE(rig.cloud.texts, QStringList{QStringLiteral("Hello there world.")});
        QCOMPARE(rig.willRead, 1);
        QVERIFY(rig.center->barVisible());
        QCOMPARE(rig.center->sourcePid(), std::optional<qint64>(kEditorPid));
        QVERIFY(rig.center->selection().element);
        // The source's selection is released once the reading began.
        QTRY_COMPARE(rig.desktop.field(rig.desktop.focusedField(kEditorPid).value()).selection, (TextRange{8, 0}));
        QTRY_COMPARE(rig.clips->played.size(), 1);
        rig.clock.advance(320);
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
        // The key again: silence and no bar.
        rig.pressKey();
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(!rig.center->barVisible());
        QCOMPARE(rig.clips->playing, 0);
    }

    void nothingToRead_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("primary");
        QTest::newRow("no selection") << QStringLiteral("some text") << false << QString();
        QTest::newRow("only blanks") << QStringLiteral("a    b") << false << QString();
        QTest::newRow("a password field") << QStringLiteral("hunter2 hunter3") << true << QString();
        QTest::newRow("blank primary") << QStringLiteral("text") << false << QStringLiteral("  \n ");
    }
    void nothingToRead()
    {
        QFETCH(QString, value);
        QFETCH(bool, secure);
        QFETCH(QString, primary);
        CenterRig rig;
        rig.settings.setEnabled(true);
        if (!primary.isEmpty())
            rig.primary = primary;
        rig.select(value, value == QLatin1String("a    b") ? TextRange{1, 3} : TextRange{0, secure ? 7 : 0}, secure);
        rig.pressKey();
        QTRY_COMPARE(rig.center->notice(), QStringLiteral("Select some text, then try again."));
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(rig.cloud.texts.isEmpty());
        QVERIFY(!rig.center->noticeOpensSettings());
        // The accessibility service told what is selected (or it is a
        // password field): nothing is copied.
        QVERIFY2(!rig.desktop.keys.join(QLatin1Char(' ')).contains(QLatin1String("ctrl+c")),
                 qPrintable(rig.desktop.keys.join(QLatin1Char(' '))));
        // The notice lives 4 s, then the bar goes.
        QVERIFY(rig.center->barVisible());
        rig.clock.advance(ScreenReaderCenter::kNoticeMs);
        QVERIFY(rig.center->notice().isEmpty());
        QVERIFY(!rig.center->barVisible());
    }

    void thePrimarySelectionFromTheKeyOnly()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.primary = QStringLiteral("selected in a terminal");
        rig.select(QStringLiteral("field"), {0, 0});
        rig.pressKey();
        QTRY_VERIFY(rig.narrator.isReading());
        QCOMPARE(rig.cloud.texts, QStringList{QStringLiteral("selected in a terminal")});
        // Read without a place on screen.
        QVERIFY(!rig.center->selection().element);
    }

    // A web document reports a paragraph selected with the mouse as its
    // child's placeholder: that is no text of its own. Without the child
    // (the memory desktop has none) PRIMARY holds the words, and they are
    // read, not a wordless space.
    void aPlaceholderOnlySelectionIsReadFromPrimary()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.primary = QStringLiteral("the paragraph selected with the mouse");
        rig.select(QString(QChar(0xFFFC)) + QStringLiteral(" after"), {0, 1});
        rig.pressKey();
        QTRY_VERIFY(rig.narrator.isReading());
        QCOMPARE(rig.cloud.texts, QStringList{QStringLiteral("the paragraph selected with the mouse")});
        // The PRIMARY selection is asked with the application in front.
        QCOMPARE(rig.primaryAskedFor, QList<qint64>{kEditorPid});
    }

    // Where neither the accessibility service nor PRIMARY gives the
    // selection, the application copies it: never into a terminal or a
    // password field; the clipboard history leaves the copy alone, and the
    // user's clipboard comes back when the copy was its only change.
    void theApplicationCopiesWhatNothingElseGives_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("copyPressed");
        QTest::addColumn<QString>("read"); // empty: nothing read
        QTest::addColumn<QString>("clipboardAfter");
        const QString words = QStringLiteral("words only a copy gives");
        QTest::newRow("an application off the accessibility bus")
            << QStringLiteral("unexposed") << true << words << QStringLiteral("the user's own");
        QTest::newRow("a field whose text cannot be read")
            << QStringLiteral("unreadable") << true << words << QStringLiteral("the user's own");
        QTest::newRow("a terminal by its window class")
            << QStringLiteral("xterm") << false << QString() << QStringLiteral("the user's own");
        QTest::newRow("a terminal by its element's role")
            << QStringLiteral("terminal") << false << QString() << QStringLiteral("the user's own");
        QTest::newRow("a password field")
            << QStringLiteral("password") << false << QString() << QStringLiteral("the user's own");
        QTest::newRow("the application ignores the copy")
            << QStringLiteral("ignored") << true << QString() << QStringLiteral("the user's own");
        QTest::newRow("another copy right after: left alone")
            << QStringLiteral("twice") << true << QString() << QStringLiteral("copied elsewhere");
    }
    void theApplicationCopiesWhatNothingElseGives()
    {
        QFETCH(QString, situation);
        QFETCH(bool, copyPressed);
        QFETCH(QString, read);
        QFETCH(QString, clipboardAfter);
        CenterRig rig;
        rig.settings.setEnabled(true);
        constexpr qint64 kOtherPid = 30;
        rig.desktop.applications().launch(
            {kOtherPid, QStringLiteral("Other"),
             situation == QLatin1String("xterm") ? QStringLiteral("xterm") : QStringLiteral("other")});
        SimulatedDesktop::Field f;
        f.pid = kOtherPid;
        f.value = QStringLiteral("Some words only a copy gives");
        f.selection = {5, 23};
        f.readable = situation != QLatin1String("unreadable") && situation != QLatin1String("terminal")
            && situation != QLatin1String("password");
        f.role = situation == QLatin1String("terminal") ? QStringLiteral("terminal") : QStringLiteral("text");
        f.secure = situation == QLatin1String("password");
        f.copies = situation != QLatin1String("ignored");
        rig.desktop.focusField(rig.desktop.addField(f));
        if (situation == QLatin1String("unexposed") || situation == QLatin1String("xterm")
            || situation == QLatin1String("ignored") || situation == QLatin1String("twice"))
            rig.desktop.inaccessible.insert(kOtherPid);
        if (situation == QLatin1String("twice"))
            rig.typed.alsoCopiedAfter = QStringLiteral("copied elsewhere");
        // The user's clipboard: an image with its own caption.
        PasteboardContent own;
        own.text = QStringLiteral("the user's own");
        own.imagePng = QByteArrayLiteral("png bytes");
        rig.pasteboard.write(own);
        const int writesBefore = int(rig.desktop.clipboardWrites.size());

        rig.pressKey();
        // The copy is looked for during half a second at most.
        QTRY_VERIFY([&] {
            rig.clock.advance(SelectionCopy::kPollMs);
            return !rig.center->isCapturing();
        }());
        QCOMPARE(rig.desktop.keys.contains(QStringLiteral("ctrl+c@%1").arg(kOtherPid)), copyPressed);
        if (read.isEmpty()) {
            // A copy that gave nothing says so.
            QCOMPARE(rig.center->notice(),
                     copyPressed ? QStringLiteral("The selection could not be copied from this app. Select the text "
                                                  "again, then try again.")
                                 : QStringLiteral("Select some text, then try again."));
            QVERIFY(rig.cloud.texts.isEmpty());
        } else {
            QTRY_VERIFY(rig.narrator.isReading());
            QCOMPARE(rig.cloud.texts, QStringList{read});
            QVERIFY(!rig.center->selection().element);
        }
        QCOMPARE(rig.desktop.clipboardText(), std::optional<QString>(clipboardAfter));
        if (!copyPressed) {
            QCOMPARE(rig.concealed, 0);
            QCOMPARE(int(rig.desktop.clipboardWrites.size()), writesBefore);
            return;
        }
        // Concealed from the key until the clipboard was the user's again.
        QCOMPARE(rig.concealed, 1);
        QCOMPARE(rig.revealedWith, QStringList{clipboardAfter});
        if (situation == QLatin1String("unexposed") || situation == QLatin1String("unreadable")) {
            // The copy, then the user's clipboard written back whole.
            QCOMPARE(int(rig.desktop.clipboardWrites.size()), writesBefore + 2);
            QCOMPARE(rig.pasteboard.imagePng().value_or(QByteArray()), QByteArrayLiteral("png bytes"));
        } else if (situation == QLatin1String("ignored")) {
            QCOMPARE(int(rig.desktop.clipboardWrites.size()), writesBefore);
        }
    }

    // The copy waits for the user to let go of the shortcut's modifiers (at
    // most 0.8 s), and is made only when the application is still in front.
    void theCopyWaitsForTheShortcutsModifiers_data()
    {
        QTest::addColumn<int>("releaseMs"); // -1: held on
        QTest::addColumn<bool>("frontChanges");
        QTest::addColumn<int>("copyMs"); // -1: no copy
        QTest::newRow("let go after 100 ms") << 100 << false << 100;
        QTest::newRow("held on: copied after 0.8 s") << -1 << false << 780;
        QTest::newRow("another application in front meanwhile") << 100 << true << -1;
    }
    void theCopyWaitsForTheShortcutsModifiers()
    {
        QFETCH(int, releaseMs);
        QFETCH(bool, frontChanges);
        QFETCH(int, copyMs);
        CenterRig rig;
        rig.settings.setEnabled(true);
        constexpr qint64 kOtherPid = 30;
        rig.desktop.applications().launch({kOtherPid, QStringLiteral("Other"), QStringLiteral("other")});
        rig.desktop.inaccessible.insert(kOtherPid);
        SimulatedDesktop::Field f;
        f.pid = kOtherPid;
        f.value = QStringLiteral("words only a copy gives");
        f.selection = {0, 23};
        rig.desktop.focusField(rig.desktop.addField(f));
        rig.typed.modifierDown = true;
        if (releaseMs >= 0)
            rig.clock.schedule(releaseMs, rig.center.get(), [&rig] { rig.typed.modifierDown = false; });
        if (frontChanges)
            rig.clock.schedule(50, rig.center.get(), [&rig] {
                rig.desktop.applications().activate({kEditorPid, QStringLiteral("Editor"), QStringLiteral("editor")});
            });
        const auto copied = [&rig] {
            return rig.desktop.keys.join(QLatin1Char(' ')).contains(QLatin1String("ctrl+c"));
        };
        rig.pressKey();
        QCoreApplication::processEvents();
        const int until = copyMs >= 0 ? copyMs : 900;
        rig.clock.advance(until - 10);
        QCoreApplication::processEvents();
        QVERIFY(!copied());
        rig.clock.advance(30);
        QTRY_COMPARE(copied(), copyMs >= 0);
    }

    void noVoiceRouteOffersTheSettings()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.keySaved = false;
        rig.select(QStringLiteral("Hello there"), {0, 11});
        rig.pressKey();
        QTRY_COMPARE(rig.center->notice(),
                     QStringLiteral("Microsoft's voices need Microsoft Edge installed, or an Azure Speech key. Click "
                                    "for Settings."));
        QVERIFY(rig.center->noticeOpensSettings());
        QVERIFY(!rig.narrator.isReading());
        QCOMPARE(rig.willRead, 0);
        rig.center->noticeClicked();
        QCOMPARE(rig.settingsOpened, 1);
    }

    void theSiblingReadsWithoutAStatus()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.siblingAnswers = true;
        rig.keySaved = false;
        QStringList statuses;
        connect(rig.center.get(), &ScreenReaderCenter::barStateChanged, this, [&] {
            if (!rig.center->status().isEmpty())
                statuses.append(rig.center->status());
        });
        rig.select(QStringLiteral("Hello there"), {0, 11});
        rig.pressKey();
        QTRY_VERIFY(rig.narrator.isReading());
        QCOMPARE(rig.narrator.route(), ScreenNarrator::Route::Edge);
        QCOMPARE(rig.sibling.sent.value(0).value(QStringLiteral("chunks")).toStringList(),
                 QStringList{QStringLiteral("Hello there")});
        QVERIFY(rig.cloud.texts.isEmpty());
        QVERIFY(statuses.isEmpty());
        QVERIFY(rig.center->notice().isEmpty());
    }

    void untrustedAsksForAccess()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.desktop.trusted = false;
        rig.select(QStringLiteral("Hello there"), {0, 11});
        rig.pressKey();
        QCOMPARE(rig.center->notice(), QStringLiteral("Allow Vantorix in Settings › Accessibility, then try again."));
        QVERIFY(!rig.center->isCapturing());
    }

    void theBarGoesAMomentAfterTheEnd()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.select(QStringLiteral("one two"), {0, 7});
        rig.pressKey();
        QTRY_COMPARE(rig.clips->played.size(), 1);
        rig.clock.advance(600); // the clip ends
        QVERIFY(!rig.narrator.isReading());
        QVERIFY(rig.center->barVisible());
        rig.clock.advance(ScreenReaderCenter::kHideAfterEndMs - 1);
        QVERIFY(rig.center->barVisible());
        rig.clock.advance(1);
        QVERIFY(!rig.center->barVisible());
    }

    void speedChangesSettleIntoOne()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        QSignalSpy speed(&rig.narrator, &ScreenNarrator::speedChanged);
        for (const double s : {1.25, 1.5, 1.75, 2.0, 0.5}) {
            rig.settings.setSpeed(s);
            rig.clock.advance(40);
        }
        QCOMPARE(speed.count(), 0);
        rig.clock.advance(ScreenReaderCenter::kSpeedSettleMs);
        QCOMPARE(speed.count(), 1);
        QCOMPARE(rig.narrator.speed(), 0.5);
    }

    // The mark sits on the spoken word's box in the source and moves on with
    // the words; only while the source application is in front.
    void theMarkFollowsTheSpokenWord()
    {
        CenterRig rig;
        rig.layOut(QStringLiteral("Say one two three four"), {4, 18});
        rig.readLaidOut();
        QTRY_COMPARE(rig.center->mark(), std::optional<QRectF>(QRectF(110 + 4 * 10, 210, 30, 20)));
        rig.clock.advance(350); // the stand-in's words last 300 ms
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
        QTRY_COMPARE(rig.center->mark(), std::optional<QRectF>(QRectF(110 + 8 * 10, 210, 30, 20)));

        // Another application in front: the mark goes at the next look-up,
        // and comes back with it.
        rig.desktop.applications().activate({kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix")});
        rig.clock.advance(ScreenReaderCenter::kFollowMs);
        QTRY_VERIFY(!rig.center->mark());
        rig.desktop.applications().activate({kEditorPid, QStringLiteral("Editor"), QStringLiteral("editor")});
        rig.clock.advance(ScreenReaderCenter::kFollowMs);
        QTRY_VERIFY(rig.center->mark().has_value());

        rig.pressKey();
        QVERIFY(!rig.center->mark());
        QVERIFY(!rig.center->anchor());
    }

    // Text put in before the passage while it is read: the passage is found
    // again by the text around the spoken word, and the mark follows it;
    // a passage gone from the field takes the mark away.
    void theMarkFindsAMovedPassage()
    {
        CenterRig rig;
        const int id = rig.layOut(QStringLiteral("Say one two three four five six"), {4, 27});
        rig.readLaidOut();
        QTRY_COMPARE(rig.center->mark(), std::optional<QRectF>(QRectF(110 + 4 * 10, 210, 30, 20)));
        rig.desktop.field(id).value = QStringLiteral("Well, Say one two three four five six");
        rig.clock.advance(350);
        QCOMPARE(rig.narrator.currentWordIndex(), 1);
        QTRY_COMPARE(rig.center->mark(), std::optional<QRectF>(QRectF(110 + 14 * 10, 210, 30, 20)));
        QCOMPARE(rig.center->anchor()->start, 10);
        rig.desktop.field(id).value = QStringLiteral("Something else entirely now");
        rig.clock.advance(ScreenReaderCenter::kFollowMs);
        QTRY_VERIFY(!rig.center->mark());
        QVERIFY(rig.narrator.isReading());
    }

    void noMarkWithoutAPlaceOnScreen_data()
    {
        QTest::addColumn<double>("charWidth");
        QTest::addColumn<double>("frameHeight");
        QTest::addColumn<bool>("fromPrimary");
        QTest::newRow("the application gives no box") << 0.0 << 100.0 << false;
        QTest::newRow("a view 15 high cuts the word") << 10.0 << 15.0 << false;
        QTest::newRow("a box 1200 wide is a line, not a word") << 400.0 << 100.0 << false;
        QTest::newRow("a text from the PRIMARY selection has no source") << 10.0 << 100.0 << true;
    }
    void noMarkWithoutAPlaceOnScreen()
    {
        QFETCH(double, charWidth);
        QFETCH(double, frameHeight);
        QFETCH(bool, fromPrimary);
        CenterRig rig;
        const int id = rig.layOut(QStringLiteral("Say one two three four"), {4, 18}, 0, frameHeight);
        rig.desktop.field(id).charWidth = charWidth;
        if (fromPrimary) {
            rig.desktop.field(id).selection = {0, 0};
            rig.primary = QStringLiteral("one two three four");
        }
        QSignalSpy marks(rig.center.get(), &ScreenReaderCenter::markChanged);
        rig.readLaidOut();
        rig.clock.advance(ScreenReaderCenter::kFollowMs * 3);
        QTest::qWait(20);
        QVERIFY(!rig.center->mark());
        QCOMPARE(marks.count(), 0);
    }

    // The words below 78 % of the view scroll up to a quarter of it; the
    // user's scrolling holds the automatic scrolling for 4 s.
    void theSpokenWordIsScrolledIntoView()
    {
        CenterRig rig;
        // Two words of five units a line in a view from 200 to 320: word 7 is
        // on line 3 (y 270 to 290), word 8 on line 4 (y 290 to 310, below
        // 78 % of the view).
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("word ");
        const int id = rig.layOut(text.trimmed(), {0, int(text.trimmed().size())}, 10, 120);
        rig.settings.setEnabled(true);
        const int watching = rig.events.monitorCount(); // the clicks'
        rig.readLaidOut();
        QCOMPARE(rig.events.monitorCount(), watching + 1);
        rig.clock.advance(310 * 7);
        QCOMPARE(rig.narrator.currentWordIndex(), 7);
        QCOMPARE(rig.desktop.field(id).scrollRequests, 0);
        rig.clock.advance(310);
        QCOMPARE(rig.narrator.currentWordIndex(), 8);
        QTRY_COMPARE(rig.desktop.field(id).scrollRequests, 1);
        QCOMPARE(rig.desktop.field(id).scrolled, 4 * 20 - 30.0);

        // The user scrolls back: no scrolling for 4 s, then again.
        rig.desktop.field(id).scrolled = 0;
        MonitoredEvent wheel;
        wheel.type = MonitoredEvent::Type::ScrollWheel;
        QCOMPARE(rig.events.deliver(wheel), 1);
        rig.clock.advance(ScreenReaderCenter::kUserScrollQuietMs);
        QTest::qWait(20);
        QCOMPARE(rig.desktop.field(id).scrollRequests, 1);
        rig.clock.advance(ScreenReaderCenter::kFollowMs);
        QTRY_COMPARE(rig.desktop.field(id).scrollRequests, 2);

        // Switched off: the word is left where it is.
        rig.settings.setAutoScroll(false);
        rig.desktop.field(id).scrolled = 0;
        rig.clock.advance(ScreenReaderCenter::kAutoScrollGapMs + ScreenReaderCenter::kFollowMs);
        QTest::qWait(20);
        QCOMPARE(rig.desktop.field(id).scrollRequests, 2);
        // The wheel is watched only while reading.
        rig.pressKey();
        QCOMPARE(rig.events.monitorCount(), watching);
    }

    // The wheel turns where the pointer rests over the source's text, by
    // whole steps that never go further than the word's distance, and its
    // own steps do not count as the user's scrolling; the application is
    // asked instead while a button is held, with the pointer beside the
    // column, or over another window.
    void theWheelScrollsWhereThePointerRests_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<bool>("wheel");
        QTest::newRow("over the source's text") << QStringLiteral("text") << true;
        QTest::newRow("a button held") << QStringLiteral("held") << false;
        QTest::newRow("beside the column read") << QStringLiteral("beside") << false;
        QTest::newRow("another application's window") << QStringLiteral("other") << false;
        QTest::newRow("our own window") << QStringLiteral("own") << false;
        QTest::newRow("a screen-wide overlay of the source") << QStringLiteral("overlay") << false;
    }
    void theWheelScrollsWhereThePointerRests()
    {
        QFETCH(QString, pointer);
        QFETCH(bool, wheel);
        CenterRig rig;
        // Two words a line, 20 high, from y 220 in a view from 200 to 600:
        // word 28 is the first below 78 % of it, 200 under its quarter.
        QString text;
        for (int i = 0; i < 80; ++i)
            text += QStringLiteral("word ");
        const int id = rig.layOut(text.trimmed(), {0, int(text.trimmed().size())}, 10, 400);
        rig.desktop.field(id).padding = 20;
        // The words read stand from x 120 to 210: the wheel may turn from 100
        // (the view's edge) to 270.
        const QPoint inColumn(150, 400);
        if (pointer == QLatin1String("text") || pointer == QLatin1String("held"))
            rig.pointer.pointAt(kEditorPid, 1, inColumn);
        rig.pointer.buttonHeld = pointer == QLatin1String("held");
        if (pointer == QLatin1String("beside"))
            rig.pointer.pointAt(kEditorPid, 1, QPoint(300, 400));
        if (pointer == QLatin1String("other"))
            rig.pointer.pointAt(99, 2, inColumn);
        if (pointer == QLatin1String("own"))
            rig.pointer.pointAt(kOwnPid, 3, inColumn);
        if (pointer == QLatin1String("overlay"))
            rig.pointer.pointAt(kEditorPid, 4, inColumn, true);
        // The desktop's monitor hears the steps a moment later.
        int heard = 0;
        rig.pointer.wheeled = [&rig, &heard](int steps) {
            QTimer::singleShot(0, rig.center.get(), [&rig, &heard, steps] {
                for (int i = 0; i < std::abs(steps); ++i) {
                    MonitoredEvent step;
                    step.type = MonitoredEvent::Type::ScrollWheel;
                    step.deltaY = steps > 0 ? -1 : 1;
                    heard += rig.events.deliver(step);
                }
            });
        };
        const auto wheels = [&rig] {
            QStringList out;
            for (const QString &k : rig.desktop.keys)
                if (k.startsWith(QLatin1String("wheel@")))
                    out << k;
            return out;
        };
        rig.readLaidOut();
        rig.clock.advance(310 * 27);
        QCOMPARE(rig.narrator.currentWordIndex(), 27);
        QTest::qWait(20);
        QCOMPARE(wheels(), QStringList());
        QCOMPARE(rig.desktop.field(id).scrollRequests, 0);
        rig.clock.advance(310);
        QCOMPARE(rig.narrator.currentWordIndex(), 28);
        if (!wheel) {
            QTRY_COMPARE(rig.desktop.field(id).scrollRequests, 1);
            QCOMPARE(wheels(), QStringList());
            return;
        }
        QTRY_COMPARE(wheels().size(), 1);
        const int steps = wheels().first().section(QLatin1Char(' '), 1).toInt();
        QVERIFY2(steps >= 1 && steps * ScreenReaderCenter::kWheelPixelsPerStep <= 200
                     && (steps + 1) * ScreenReaderCenter::kWheelPixelsPerStep > 200,
                 qPrintable(wheels().first()));
        QCOMPARE(wheels().first(), QStringLiteral("wheel@%1 %2").arg(kEditorPid).arg(steps));
        QCOMPARE(rig.desktop.field(id).scrollRequests, 0);
        QTRY_COMPARE(heard, steps);

        // Its own steps heard back: the next pass after the gap turns it again.
        rig.clock.advance(ScreenReaderCenter::kAutoScrollGapMs + ScreenReaderCenter::kFollowMs);
        QTRY_COMPARE(wheels().size(), 2);
        // The user's wheel holds it for 4 s.
        QTRY_COMPARE(heard, 2 * steps);
        MonitoredEvent user;
        user.type = MonitoredEvent::Type::ScrollWheel;
        QCOMPARE(rig.events.deliver(user), 1);
        rig.clock.advance(ScreenReaderCenter::kUserScrollQuietMs);
        QTest::qWait(20);
        QCOMPARE(wheels().size(), 2);
        rig.clock.advance(ScreenReaderCenter::kFollowMs);
        QTRY_COMPARE(wheels().size(), 3);
        QCOMPARE(rig.desktop.field(id).scrollRequests, 0);
    }

    // Switched on without the desktop's accessibility: applications are asked
    // to expose their text once, and the answer is awaited every 2 s.
    void startingUntrustedAsksOnceAndWaits()
    {
        {
            CenterRig rig(true, false);
            QCOMPARE(rig.desktop.treeRequests, 1);
            QVERIFY(settings::read(rig.defaults, readersettings::kAskedAccess));
            QVERIFY(!rig.center->trusted());
            QSignalSpy trust(rig.center.get(), &ScreenReaderCenter::trustChanged);
            rig.clock.advance(ScreenReaderCenter::kTrustPollMs * 3);
            QVERIFY(!rig.center->trusted());
            rig.desktop.trusted = true;
            rig.clock.advance(ScreenReaderCenter::kTrustPollMs - 1);
            QVERIFY(!rig.center->trusted());
            rig.clock.advance(1);
            QVERIFY(rig.center->trusted());
            QCOMPARE(trust.count(), 1);
        }
        {
            // Asked before: not again at the start, but the settings' button asks.
            CenterRig rig(false, false);
            settings::write(rig.defaults, readersettings::kAskedAccess, true);
            rig.settings.setEnabled(true);
            QCOMPARE(rig.desktop.treeRequests, 0);
            rig.center->openAccessibilitySettings();
            QCOMPARE(rig.desktop.treeRequests, 1);
        }
    }

    void trustPollingEndsAfterThreeMinutes()
    {
        CenterRig rig(true, false);
        rig.clock.advance(qint64(ScreenReaderCenter::kTrustPollMs) * ScreenReaderCenter::kTrustPolls);
        rig.desktop.trusted = true;
        rig.clock.advance(ScreenReaderCenter::kTrustPollMs * 2);
        QVERIFY(!rig.center->trusted());
        // The settings read it again when they come on screen.
        rig.center->refreshTrust();
        QVERIFY(rig.center->trusted());
    }

    // A drag that leaves 20 words or more selected offers "Read aloud"
    // beside the pointer; fewer do not.
    void aSelectionOfTwentyWordsOffersTheButton_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("offered");
        QTest::newRow("25 words") << 25 << true;
        QTest::newRow("20 words") << 20 << true;
        QTest::newRow("19 words") << 19 << false;
    }
    void aSelectionOfTwentyWordsOffersTheButton()
    {
        QFETCH(int, words);
        QFETCH(bool, offered);
        CenterRig rig;
        rig.settings.setEnabled(true);
        QString text;
        for (int i = 0; i < words; ++i)
            text += QStringLiteral("word ");
        rig.layOut(text.trimmed(), {0, int(text.trimmed().size())});
        rig.drag({120, 215}, {400, 220});
        rig.clock.advance(ScreenReaderCenter::kClickFirstLookMs);
        rig.clock.advance(ScreenReaderCenter::kClickWatchMs);
        QCOMPARE(rig.center->buttonPoint(), offered ? std::optional<QPointF>(QPointF(400, 220)) : std::nullopt);
        if (!offered)
            return;
        // Pressed: the selection is read.
        rig.center->readSelection(false);
        QTRY_VERIFY(rig.narrator.isReading());
        QVERIFY(!rig.center->buttonPoint());
    }

    // A triple click that a busy program reads late is still one: its presses are
    // counted by the window system's times, not by when they were read. Without
    // those times the program's clock decides.
    void aTripleClickReadLateIsStillOne_data()
    {
        QTest::addColumn<quint32>("serverGapMs"); // 0: no server times
        QTest::addColumn<bool>("offered");
        QTest::newRow("80 ms apart, read 1 s apart") << quint32(80) << true;
        QTest::newRow("1 s apart") << quint32(1000) << false;
        QTest::newRow("no server times, read 1 s apart") << quint32(0) << false;
    }
    void aTripleClickReadLateIsStillOne()
    {
        QFETCH(quint32, serverGapMs);
        QFETCH(bool, offered);
        CenterRig rig;
        rig.settings.setEnabled(true);
        QString text;
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("word ");
        rig.layOut(text.trimmed(), {0, int(text.trimmed().size())});
        quint32 serverTime = 4294967000u; // the window system's clock wraps meanwhile
        for (int i = 0; i < 3; ++i) {
            for (MonitoredEvent::Type type : {MonitoredEvent::Type::LeftMouseDown, MonitoredEvent::Type::LeftMouseUp}) {
                MonitoredEvent e;
                e.type = type;
                e.globalPosition = QPointF(400, 220);
                e.serverTimeMs = serverGapMs ? serverTime : 0;
                rig.events.deliver(e);
            }
            serverTime += serverGapMs;
            if (i < 2)
                rig.clock.advance(1000);
        }
        rig.clock.advance(ScreenReaderCenter::kClickFirstLookMs);
        QCOMPARE(rig.center->buttonPoint().has_value(), offered);
    }

    void theButtonGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the selection shrinks below 20 words") << QStringLiteral("shrink");
        QTest::newRow("another application comes to the front") << QStringLiteral("front");
        QTest::newRow("a right click elsewhere") << QStringLiteral("right");
        QTest::newRow("a middle click elsewhere") << QStringLiteral("middle");
        QTest::newRow("a key pressed elsewhere") << QStringLiteral("key");
        QTest::newRow("a left press") << QStringLiteral("left");
        QTest::newRow("the button switched off") << QStringLiteral("off");
    }
    void theButtonGoes()
    {
        QFETCH(QString, how);
        CenterRig rig;
        rig.settings.setEnabled(true);
        QString text;
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("word ");
        const int id = rig.layOut(text.trimmed(), {0, int(text.trimmed().size())});
        rig.drag({120, 215}, {400, 220});
        rig.clock.advance(ScreenReaderCenter::kClickFirstLookMs);
        QVERIFY(rig.center->buttonPoint());
        // Still 30 words a second later: it stays.
        rig.clock.advance(ScreenReaderCenter::kButtonWatchMs);
        QVERIFY(rig.center->buttonPoint());
        if (how == QLatin1String("shrink")) {
            rig.desktop.field(id).selection = {0, 19 * 5};
            rig.clock.advance(ScreenReaderCenter::kButtonWatchMs - 1);
            QVERIFY(rig.center->buttonPoint());
            rig.clock.advance(1);
        } else if (how == QLatin1String("front")) {
            rig.desktop.applications().activate({kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix")});
            rig.clock.advance(ScreenReaderCenter::kButtonWatchMs);
        } else if (how == QLatin1String("right") || how == QLatin1String("middle")) {
            rig.mouse(how == QLatin1String("right") ? MonitoredEvent::Type::RightMouseDown
                                                    : MonitoredEvent::Type::OtherMouseDown,
                      {700, 500});
            QTRY_VERIFY(!rig.center->buttonPoint());
        } else if (how == QLatin1String("key")) {
            MonitoredEvent key;
            key.type = MonitoredEvent::Type::KeyDown;
            QCOMPARE(rig.events.deliver(key), 1);
            QTRY_VERIFY(!rig.center->buttonPoint());
            // Its watch goes with it: the next key reaches no monitor.
            QCOMPARE(rig.events.deliver(key), 0);
        } else if (how == QLatin1String("left")) {
            rig.mouse(MonitoredEvent::Type::LeftMouseDown, {700, 500});
        } else {
            rig.settings.setShowsButton(false);
            QVERIFY(!rig.center->watchesClicks());
        }
        QVERIFY(!rig.center->buttonPoint());
    }

    void noGestureIsWatched_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("the button switched off") << QStringLiteral("off");
        QTest::newRow("a plain click") << QStringLiteral("click");
        QTest::newRow("the host's own window in front") << QStringLiteral("own");
        QTest::newRow("accessibility does not answer") << QStringLiteral("untrusted");
    }
    void noGestureIsWatched()
    {
        QFETCH(QString, why);
        CenterRig rig;
        rig.settings.setEnabled(true);
        QString text;
        for (int i = 0; i < 30; ++i)
            text += QStringLiteral("word ");
        rig.layOut(text.trimmed(), {0, int(text.trimmed().size())});
        if (why == QLatin1String("off"))
            rig.settings.setShowsButton(false);
        if (why == QLatin1String("own"))
            rig.desktop.applications().activate({kOwnPid, QStringLiteral("Vantorix"), QStringLiteral("vantorix")});
        if (why == QLatin1String("untrusted"))
            rig.desktop.trusted = false;
        if (why == QLatin1String("click")) {
            rig.mouse(MonitoredEvent::Type::LeftMouseDown, {400, 220});
            rig.mouse(MonitoredEvent::Type::LeftMouseUp, {402, 221});
        } else {
            rig.drag({120, 215}, {400, 220});
        }
        rig.clock.advance(ScreenReaderCenter::kClickWatchMs * 2);
        QVERIFY(!rig.center->buttonPoint());
    }

    // A double-click on a word of the passage being read goes on from that
    // word; on a word outside it, the reading goes on where it was.
    void aDoubleClickedWordRestartsTheReading_data()
    {
        QTest::addColumn<int>("clicked"); // the field's offset of the clicked word
        QTest::addColumn<int>("word"); // -1: none
        QTest::newRow("a word of the passage") << 12 << 2;
        QTest::newRow("the first word of the passage") << 4 << 0;
        QTest::newRow("a word before the passage") << 0 << -1;
    }
    void aDoubleClickedWordRestartsTheReading()
    {
        QFETCH(int, clicked);
        QFETCH(int, word);
        CenterRig rig;
        const QString value = QStringLiteral("Say one two three four five six seven eight nine ten");
        const int id = rig.layOut(value, {4, int(value.size()) - 4});
        rig.readLaidOut();
        rig.clock.advance(650);
        QCOMPARE(rig.narrator.currentWordIndex(), 2);
        rig.clock.advance(600);
        QCOMPARE(rig.narrator.currentWordIndex(), 4);
        // The word under the pointer; the application selects it a moment
        // after the second press.
        const int length = int(value.indexOf(QLatin1Char(' '), clicked)) - clicked;
        const QPointF at(110 + (clicked + 1) * 10, 220);
        rig.doubleClick(at);
        rig.desktop.field(id).selection = {clicked, length};
        rig.clock.advance(ScreenReaderCenter::kClickFirstLookMs);
        if (word >= 0) {
            QTRY_COMPARE(rig.narrator.currentWordIndex(), word);
            // The clicked word's selection is dropped so the mark shows.
            QTRY_COMPARE(rig.desktop.field(id).selection, (TextRange{clicked, 0}));
        } else {
            rig.clock.advance(ScreenReaderCenter::kClickWatchMs);
            QVERIFY(rig.narrator.currentWordIndex() > 4);
            QVERIFY(!rig.center->buttonPoint());
        }
        QVERIFY(rig.narrator.isReading());
    }

    // A selection the application does not let go of through accessibility
    // (static text of a web page) is dropped by one click on a plain word
    // of the passage in view; never on a control, never into another
    // application, never while a button is held.
    void anUnsettableSelectionIsDroppedByAClick_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QStringList>("clicks");
        QTest::newRow("a plain word of a web page") << QStringLiteral("page") << QStringList{"click@20 165,220"};
        QTest::newRow("inside a link") << QStringLiteral("link") << QStringList{};
        QTest::newRow("not in a web page") << QStringLiteral("native") << QStringList{};
        QTest::newRow("another application's window over the word") << QStringLiteral("covered") << QStringList{};
        QTest::newRow("a button held") << QStringLiteral("held") << QStringList{};
        QTest::newRow("the selection can be set") << QStringLiteral("settable") << QStringList{};
    }
    void anUnsettableSelectionIsDroppedByAClick()
    {
        QFETCH(QString, situation);
        QFETCH(QStringList, clicks);
        CenterRig rig;
        SimulatedDesktop::Field page;
        page.pid = kEditorPid;
        page.webDocument = situation != QLatin1String("native");
        page.textRole = false;
        page.selectionWritable = false;
        const int pageId = rig.desktop.addField(page);
        const int id = rig.layOut(QStringLiteral("Say one two three four"), {4, 18});
        SimulatedDesktop::Field &f = rig.desktop.field(id);
        f.parent = pageId;
        f.role = situation == QLatin1String("link") ? QStringLiteral("link") : QStringLiteral("static");
        f.selectionWritable = false;
        f.selectionSettable = situation == QLatin1String("settable");
        rig.pointer.buttonHeld = situation == QLatin1String("held");
        if (situation == QLatin1String("covered"))
            rig.pointer.ownerAt = [](QPoint) { return qint64(99); };
        rig.settings.setEnabled(true);
        rig.pressKey();
        QTRY_VERIFY(rig.narrator.isReading());
        rig.clock.advance(ScreenReaderCenter::kClickLookMs * 5);
        QStringList made;
        for (const QString &k : rig.desktop.keys)
            if (k.startsWith(QLatin1String("click@")))
                made.append(k);
        QCOMPARE(made, clicks);
    }

    // A reading that fails before the voice is heard leaves the user's
    // selection where it was.
    void aReadingThatFailsAtOnceKeepsTheSelection()
    {
        CenterRig rig;
        rig.cloud.failure = QStringLiteral("Azure Speech rejected the key.");
        const int id = rig.layOut(QStringLiteral("Say one two three four"), {4, 18});
        rig.settings.setEnabled(true);
        rig.pressKey();
        QTRY_COMPARE(rig.center->notice(), QStringLiteral("Azure Speech rejected the key."));
        rig.clock.advance(ScreenReaderCenter::kClickLookMs * 20);
        QCOMPARE(rig.desktop.field(id).selection, (TextRange{4, 18}));
        QVERIFY(!rig.narrator.isReading());
    }

    void ownApplicationReadsNothing()
    {
        CenterRig rig;
        rig.settings.setEnabled(true);
        rig.desktop.applications().setFrontmost(kOwnPid);
        rig.pressKey();
        QCoreApplication::processEvents();
        QVERIFY(!rig.center->barVisible());
        QVERIFY(rig.center->notice().isEmpty());
    }
};
VANTORIX_TEST(ScreenReaderCenterTest)
#include "tst_ScreenReaderCenter.moc"
