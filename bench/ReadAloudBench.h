#pragma once
// What the read-aloud benches share: the desktop's player stamped at its
// first sample, and the program's reader around the narrator each bench
// builds with its own voice (the key on the hot-key grabber, the selection
// read through accessibility on the memory desktop, the route choice with
// the cloud key asked of the caching secret store).

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "platform/CachingSecretStore.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/audio/linux/LinuxClipPlayer.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/SimulatedDesktop.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"
#include "platform/memory/MemoryDistributedNotifications.h"
#include "platform/memory/MemoryLanguageGuess.h"
#include "platform/memory/MemoryReaderBus.h"
#include "platform/memory/MemorySecretStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace readaloudbench {

inline qint64 g_firstSampleNs = 0;
inline QElapsedTimer g_clock;

// The desktop's player, stamped when its first sample is handed to the sink.
class StampedPlayer : public ClipPlayer {
public:
    bool open(const QByteArray &encoded) override { return m_player.open(encoded); }
    void play() override
    {
        if (!g_firstSampleNs)
            g_firstSampleNs = g_clock.nsecsElapsed();
        m_player.play();
    }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    void setRate(double rate) override { m_player.setRate(rate); }
    void setVolume(float volume) override { m_player.setVolume(volume); }
    bool isPlaying() const override { return m_player.isPlaying(); }
    double currentTime() const override { return m_player.currentTime(); }
    double duration() const override { return m_player.duration(); }

private:
    LinuxClipPlayer m_player;
};

class NoSibling : public SpeechLink {
public:
    bool send(const QVariantMap &) override { return false; }
};

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The reader, switched on, with everything but its voice. A bench builds its
// narrator with its voice, then starts the reader on it; the bench ends the
// reader (center.reset()) before its narrator goes.
struct ReaderDesk {
    ManualClock clock; // the desktop's and the key's own clock
    QtScheduler timers; // the reader's timers run on real time
    UserDefaults defaults;
    MemorySecretStore keyring;
    CachingSecretStore secrets{keyring};
    AzureKeyStore cloudKey{secrets};
    ScreenReaderSettings settings{defaults};
    SimulatedDesktop desktop{&clock};
    MemoryAccessibility accessibility{desktop};
    MemoryHotkeyGrabber keys{clock};
    MemoryLanguageGuess language;
    MemoryReaderBus siblingBus;
    MemoryDistributedNotifications notices;
    NoSibling sibling;
    ScreenSelectionReader selection{accessibility, [](qint64) { return std::optional<QString>(); }};
    std::unique_ptr<ScreenReaderCenter> center;

    ReaderDesk() { settings::write(defaults, readersettings::kEnabled, true); }

    static std::function<std::unique_ptr<ClipPlayer>()> stampedPlayers()
    {
        return [] { return std::unique_ptr<ClipPlayer>(std::make_unique<StampedPlayer>()); };
    }

    // The reader on `narrator`; `localVoice` says whether the local voice can
    // read (none: the reader's own default).
    void start(ScreenNarrator &narrator, std::function<bool()> localVoice = {})
    {
        m_narrator = &narrator;
        desktop.applications().launch({10, QStringLiteral("Vantorix"), QStringLiteral("vantorix")});
        desktop.applications().launch({20, QStringLiteral("Editor"), QStringLiteral("editor")});
        ScreenReaderCenter::Roles roles;
        roles.settings = &settings;
        roles.narrator = &narrator;
        roles.language = &language;
        roles.frontmost = &desktop.applications();
        roles.selection = &selection;
        roles.hotkeys = &keys;
        roles.scheduler = &timers;
        roles.trusted = [] { return true; };
        AzureKeyStore *saved = &cloudKey;
        roles.hasCloudKey = [saved]() -> QCoro::Task<bool> {
            QCoro::Task<std::optional<QString>> reading = saved->readKey();
            co_return (co_await reading).has_value();
        };
        roles.browserInstalled = [] { return false; };
        roles.siblingRoute = [] { return false; };
        if (localVoice)
            roles.localVoice = std::move(localVoice);
        roles.sibling = &siblingBus;
        roles.notifications = &notices;
        roles.ownPid = 10;
        center = std::make_unique<ScreenReaderCenter>(roles);
        ScreenReaderHost host;
        host.name = QStringLiteral("Vantorix");
        host.willRead = [] {};
        host.openSettings = [] {};
        host.ownSelection = [] { return std::optional<QString>(); };
        center->start(host);
    }

    void select(const QString &sentence)
    {
        SimulatedDesktop::Field f;
        f.pid = 20;
        f.value = sentence;
        f.selection = TextRange{0, sentence.size()};
        desktop.focusField(desktop.addField(f));
    }

    // Key press to the first sample; the reading is stopped afterwards.
    qint64 keyToFirstSampleNs(const QString &sentence)
    {
        select(sentence);
        g_firstSampleNs = 0;
        const qint64 start = g_clock.nsecsElapsed();
        keys.pressHotKey(0x72, keymods::super | keymods::alt);
        if (!waitUntil([] { return g_firstSampleNs != 0; }))
            return -1;
        const qint64 took = g_firstSampleNs - start;
        center->close();
        waitUntil([this] { return !m_narrator->isReading(); }, 2000);
        return took;
    }

private:
    ScreenNarrator *m_narrator = nullptr;
};

} // namespace readaloudbench
