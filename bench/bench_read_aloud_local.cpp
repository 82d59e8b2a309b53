// The reader's key to the first sample on the local voice's route (no
// browser voices, no cloud key: flite through the program's daemon), against
// flite alone on the same text (the flite program writing its WAV file,
// read and handed to the same player), in the same run. The reader's side
// runs the program's own objects: the key on the hot-key grabber, the
// selection read through accessibility (the memory desktop), the route
// choice (the cloud key asked of the secret store first), the narrator's
// chunking, the local voice's synthesis with its word times, and the clip
// opened by the desktop's player, stamped when it starts playing. The first
// reading, which starts the daemon, is shown apart. Goal: at most 1.2 times
// flite alone.
//
// Run: build/bench/bench_read_aloud_local [rounds]

#include "ReadAloudBench.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "localmodels/LocalTTSService.h"
#include "localmodels/QtDaemonProcess.h"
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
#include "screenreader/LocalReaderVoice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace readaloudbench;

const QString kSentence = QStringLiteral(
    "The reader speaks this sentence with the local voice as soon as the key is pressed.");

// flite alone: the program speaks the text into a file, which the same
// player opens and starts.
qint64 fliteAloneNs(const QString &flite, const QString &folder)
{
    const QString out = QDir(folder).filePath(QStringLiteral("alone.wav"));
    g_firstSampleNs = 0;
    const qint64 start = g_clock.nsecsElapsed();
    QProcess process;
    process.start(flite,
                  {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"), kSentence,
                   QStringLiteral("-o"), out});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return -1;
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    StampedPlayer player;
    if (!player.open(file.readAll()))
        return -1;
    player.play();
    const qint64 took = g_firstSampleNs - start;
    player.stop();
    QFile::remove(out);
    return took;
}

struct Reader {
    ReaderDesk desk;
    QTemporaryDir data;
    std::unique_ptr<LocalTTSService> tts;
    std::unique_ptr<LocalReaderVoice> local;
    std::unique_ptr<ScreenNarrator> narrator;

    Reader()
    {
        tts = std::make_unique<LocalTTSService>(LocalTTSService::Sources{
            &desk.timers, [] { return std::make_unique<QtDaemonProcess>(); }, QDir(data.path()).filePath("Vantorix")});
        local = std::make_unique<LocalReaderVoice>(*tts, [] { return QString(); });
        ScreenNarrator::Roles n{&desk.sibling, nullptr, ReaderDesk::stampedPlayers(), &desk.timers};
        n.local = local.get();
        narrator = std::make_unique<ScreenNarrator>(n);
        LocalReaderVoice *voice = local.get();
        desk.start(*narrator, [voice] { return voice->isAvailable(); });
    }
    ~Reader() { desk.center.reset(); }

    qint64 keyToFirstSampleNs() { return desk.keyToFirstSampleNs(kSentence); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    g_clock.start();
    const QString flite = QStandardPaths::findExecutable(QStringLiteral("flite"));
    if (flite.isEmpty()) {
        std::fprintf(stderr, "flite is not installed (sudo apt install flite)\n");
        return 1;
    }
    QTemporaryDir folder;
    Reader reader;
    // The first reading starts the daemon; flite's first run warms the disk cache.
    const qint64 cold = reader.keyToFirstSampleNs();
    if (cold < 0 || fliteAloneNs(flite, folder.path()) < 0) {
        std::fprintf(stderr, "a warm-up reading did not end\n");
        return 1;
    }
    std::vector<double> alone, program;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so that neither always follows the other.
        const bool aloneFirst = i % 2 == 0;
        const qint64 a = aloneFirst ? fliteAloneNs(flite, folder.path()) : reader.keyToFirstSampleNs();
        const qint64 b = aloneFirst ? reader.keyToFirstSampleNs() : fliteAloneNs(flite, folder.path());
        const qint64 aloneNs = aloneFirst ? a : b;
        const qint64 programNs = aloneFirst ? b : a;
        if (aloneNs < 0 || programNs < 0) {
            std::fprintf(stderr, "round %d did not end (%s)\n", i, aloneNs < 0 ? "flite alone" : "reader");
            return 1;
        }
        alone.push_back(double(aloneNs) / 1e6);
        program.push_back(double(programNs) / 1e6);
    }
    const double f = median(alone);
    const double p = median(program);
    std::printf("rounds %d; the first reading (daemon start) %.2f ms\n", rounds, double(cold) / 1e6);
    std::printf("flite alone to first sample     median %7.2f ms  min %7.2f ms\n", f,
                *std::min_element(alone.begin(), alone.end()));
    std::printf("reader key to first sample      median %7.2f ms  min %7.2f ms\n", p,
                *std::min_element(program.begin(), program.end()));
    std::printf("ratio %.3f (goal <= 1.20)\n", f > 0 ? p / f : 0.0);
    return 0;
}
