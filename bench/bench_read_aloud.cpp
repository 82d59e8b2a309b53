// The reader's key to the first sample on the cloud voice's route, against a
// bare QWebSocket client that sends the same three messages and waits for
// "turn.end", in the same run and against the same stand-in (in this
// process). The reader's side runs the program's own objects: the key on the
// hot-key grabber, the selection read through accessibility (the memory
// desktop), the saved cloud key asked of the program's caching secret store
// (over a memory keyring) for the route and the synthesis, the route and
// voice choice, the narrator's chunking, the cloud
// synthesis over its socket, and the clip decoded by the desktop's player
// (libmpg123), stamped when it starts playing. Goal: at most 1.1 times the
// bare client.
//
// Run: build/bench/bench_read_aloud [rounds]

#include "Lectorine/engine/AzureEndpoints.h"
#include "Lectorine/engine/AzureProtocol.h"
#include "ReadAloudBench.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/AzureSynthesizer.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SpeechLink.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "devservice/speech/SpeechStandIn.h"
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
#include <QSysInfo>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <cstdio>

namespace {

using namespace readaloudbench;

const QString kSentence = QStringLiteral(
    "The reader speaks this sentence with the cloud voice as soon as the key is pressed.");
const QString kRegion = QStringLiteral("westus2");

// The bare client: the same URL, headers and three messages, until "turn.end".
qint64 bareClientNs(const AzureEndpoints &endpoints, const QString &key)
{
    QWebSocket socket;
    bool ended = false;
    const qint64 start = g_clock.nsecsElapsed();
    const QString requestId = azureprotocol::newId();
    QObject::connect(&socket, &QWebSocket::connected, &socket, [&] {
        const QString now = azureprotocol::timestamp(QDateTime::currentDateTimeUtc());
        socket.sendTextMessage(azureprotocol::configMessage(now, QSysInfo::productVersion()));
        socket.sendTextMessage(azureprotocol::contextMessage(requestId, now));
        socket.sendTextMessage(azureprotocol::ssmlMessage(
            requestId, now, azureprotocol::ssml(kSentence, QStringLiteral("en-US-AvaNeural"))));
    });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString &m) {
        if (azureprotocol::parseText(m).path == QLatin1String("turn.end"))
            ended = true;
    });
    QNetworkRequest request(endpoints.synthesisUrl(kRegion));
    request.setRawHeader("Ocp-Apim-Subscription-Key", key.toUtf8());
    request.setRawHeader("X-ConnectionId", azureprotocol::newId().toLatin1());
    socket.open(request);
    if (!waitUntil([&] { return ended; }))
        return -1;
    const qint64 took = g_clock.nsecsElapsed() - start;
    socket.close();
    return took;
}

struct Reader {
    ReaderDesk desk;
    std::unique_ptr<AzureSynthesizer> cloud;
    std::unique_ptr<ScreenNarrator> narrator;

    Reader(const AzureEndpoints &endpoints, const QString &key)
    {
        settings::write(desk.defaults, readersettings::kAzureRegion, kRegion);
        AzureKeyStore(desk.keyring).saveKey(key);
        AzureKeyStore *saved = &desk.cloudKey;
        cloud = std::make_unique<AzureSynthesizer>([saved] { return saved->readKey(); }, desk.defaults, endpoints,
                                                   desk.timers);
        narrator = std::make_unique<ScreenNarrator>(
            ScreenNarrator::Roles{&desk.sibling, cloud.get(), ReaderDesk::stampedPlayers(), &desk.timers});
        desk.start(*narrator);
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
    devservice::SpeechStandIn speech;
    if (!speech.start()) {
        std::fprintf(stderr, "the speech stand-in did not start\n");
        return 1;
    }
    const AzureEndpoints endpoints = AzureEndpoints::fromLocalOrigin(speech.origin());
    const QString key = speech.validKeys.first();
    Reader reader(endpoints, key);

    // One of each first: connections, decoder and caches warm.
    if (bareClientNs(endpoints, key) < 0 || reader.keyToFirstSampleNs() < 0) {
        std::fprintf(stderr, "a warm-up reading did not end\n");
        return 1;
    }
    std::vector<double> bare, program;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so that neither always follows the other.
        const bool bareFirst = i % 2 == 0;
        const qint64 a = bareFirst ? bareClientNs(endpoints, key) : reader.keyToFirstSampleNs();
        const qint64 b = bareFirst ? reader.keyToFirstSampleNs() : bareClientNs(endpoints, key);
        const qint64 bareNs = bareFirst ? a : b;
        const qint64 programNs = bareFirst ? b : a;
        if (bareNs < 0 || programNs < 0) {
            std::fprintf(stderr, "round %d did not end (%s)\n", i, bareNs < 0 ? "bare client" : "reader");
            return 1;
        }
        bare.push_back(double(bareNs) / 1e6);
        program.push_back(double(programNs) / 1e6);
    }
    const double b = median(bare);
    const double p = median(program);
    std::printf("rounds %d (%lld syntheses at the stand-in)\n", rounds,
                static_cast<long long>(speech.syntheses.size()));
    std::printf("bare QWebSocket to turn.end     median %7.2f ms  min %7.2f ms\n", b,
                *std::min_element(bare.begin(), bare.end()));
    std::printf("reader key to first sample      median %7.2f ms  min %7.2f ms\n", p,
                *std::min_element(program.begin(), program.end()));
    std::printf("ratio %.3f (goal <= 1.10)\n", b > 0 ? p / b : 0.0);
    return 0;
}
