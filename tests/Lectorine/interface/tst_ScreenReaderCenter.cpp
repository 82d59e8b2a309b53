// The reader center: the key held only while the reader is on (and released
// before another is registered), reading the selection of the application in
// front, the voice route and its notices, and the bar's life around a
// reading.

#include "Lectorine/engine/CloudSynthesis.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/ReaderHotKey.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/audio/memory/MemoryClipPlayer.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"
#include "platform/memory/MemoryDistributedNotifications.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "platform/memory/MemoryReaderBus.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kOwnPid = 10;
constexpr qint64 kEditorPid = 20;

// Answers every synthesis at once with a clip of 300 ms a word.
class InstantCloud : public CloudSynthesis {
public:
    QStringList texts;
    QCoro::Task<AzureAudio> synthesize(QString text, QString) override
    {
        texts.append(text);
        QList<AzureMark> marks;
        const int words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        for (int i = 0; i < words; ++i)
            marks.append({double(i * 300), i});
        co_return AzureAudio{MemoryClipPlayer::clip(words * 300), marks};
    }
    void cancelAll() override {}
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
    SiblingStandIn sibling;
    bool siblingAnswers = false;
    std::shared_ptr<MemoryClipLog> clips = std::make_shared<MemoryClipLog>();
    ScreenNarrator narrator{ScreenNarrator::Roles{
        &sibling, &cloud,
        [this] { return std::unique_ptr<ClipPlayer>(std::make_unique<MemoryClipPlayer>(clock, clock, clips)); },
        &clock}};
    ScreenSelectionReader selection{accessibility, [this] { return primary; }};
    std::optional<QString> primary;
    bool keySaved = true;
    int willRead = 0;
    int settingsOpened = 0;
    std::unique_ptr<ScreenReaderCenter> center;

    CenterRig()
    {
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
