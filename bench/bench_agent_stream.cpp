// The agent stream's reading cost: a 10,000-event turn from the stand-in read
// by the agent service (lines, grammar, events, handlers) against a bare
// network reply that only splits the same bytes into lines; and the hand-off
// of an answer's piece to the speech engine against a bare queued call.
//
//   bench_agent_stream [events=10000]
//
// The stand-in runs in this process on loopback, so both runs carry its cost
// alike; the ratio is of whole-process CPU time.

#include "agent/AgentLoopService.h"
#include "agent/core/AgentModeController.h"
#include "agent/core/AgentSettings.h"
#include "agent/core/AgentTurnRunner.h"
#include "api/NetworkAccess.h"
#include "devservice/DevService.h"
#include "devservice/agent/AgentStandIn.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

devservice::AgentStandIn::Script deltas(int events)
{
    devservice::AgentStandIn::Script s;
    for (int i = 0; i < events; ++i)
        s.steps << devservice::AgentStandIn::Step::event(
            "delta", QJsonObject{{QStringLiteral("text"), QStringLiteral("word %1 ").arg(i)}});
    s.steps << devservice::AgentStandIn::Step::event("done");
    return s;
}

struct QuietLocalSpeech : AgentLocalSpeech {
    qint64 handedAt = 0;
    QElapsedTimer *clock = nullptr;
    int pieces = 0;
    bool isInstalled(const QString &) const override { return true; }
    void stop() override {}
    void warmUp() override {}
    void beginStream(const QString &, const QString &, std::function<void()>) override {}
    void enqueueStreamText(const QString &) override
    {
        handedAt = clock->nsecsElapsed();
        ++pieces;
    }
    void finishStream() override {}
    void speak(const QString &, const QString &, const QString &, std::function<void()>) override {}
};

struct HeldTurn : AgentTurnRunner {
    AgentTurnHandlers h;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        h = std::move(handlers);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int events = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;

    devservice::DevService service;
    devservice::AgentStandIn *standIn = devservice::AgentStandIn::install(service);
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    std::unique_ptr<QNetworkAccessManager> network(newNetworkAccessManager());
    UserDefaults defaults;
    settings::write(defaults, foundationsettings::kUseLocalServer, true);
    defaults.setString(foundationsettings::kLocalNodeURL.name, service.apiBaseUrl().toString());
    const QUrl url(service.apiBaseUrl().toString() + QStringLiteral("/vantorix/team-agent/stream"));

    // Baseline: the same bytes split into lines by a bare reply.
    standIn->scriptTurn(deltas(events));
    double before = cpuSeconds();
    int lines = 0;
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = network->post(request, R"({"framework":"pi","model":"m","messages":[]})");
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
            while (reply->canReadLine()) {
                reply->readLine();
                ++lines;
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
    }
    const double bare = cpuSeconds() - before;

    // The agent service: lines, grammar, events and the handlers.
    standIn->scriptTurn(deltas(events));
    AgentLoopService turns({defaults, *network, [] { return std::optional<QString>(); }, QString()});
    const long rssBefore = rssKb();
    before = cpuSeconds();
    int got = 0;
    {
        QEventLoop loop;
        AgentTurnHandlers h;
        h.onDelta = [&](const QString &) { ++got; };
        h.onDone = [&] { loop.quit(); };
        h.onError = [&](const QString &m) {
            std::fprintf(stderr, "turn failed: %s\n", qPrintable(m));
            loop.quit();
        };
        turns.run(QStringLiteral("q"), {}, QStringLiteral("m"), QStringLiteral("pi"), h);
        loop.exec();
    }
    const double ours = cpuSeconds() - before;
    const long rssAfter = rssKb();

    std::printf("events %d (lines %d, deltas %d)\n", events, lines, got);
    std::printf("bare line split: %.1f ms CPU, %.2f us/event\n", bare * 1e3, bare * 1e6 / events);
    std::printf("agent service:   %.1f ms CPU, %.2f us/event, ratio %.2f\n", ours * 1e3, ours * 1e6 / events,
                bare > 0 ? ours / bare : 0.0);
    std::printf("RSS before / after the turn: %ld / %ld kB\n", rssBefore, rssAfter);

    // A piece of the answer to the speech engine, against a bare queued call.
    ManualClock manual;
    HeldTurn held;
    QuietLocalSpeech local;
    QElapsedTimer clock;
    clock.start();
    local.clock = &clock;
    UserDefaults agentDefaults;
    settings::write(agentDefaults, agentsettings::kTTSEngine, QStringLiteral("kokoro"));
    settings::write(agentDefaults, agentsettings::kHandsFree, false);
    AgentModeController agent(
        AgentModeController::Services{&held, nullptr, nullptr, &local, nullptr, &agentDefaults, &manual, &manual});
    agent.activate(QStringLiteral("q"));
    qint64 handOff = 0;
    const int rounds = 2000;
    for (int i = 0; i < rounds; ++i) {
        const qint64 start = clock.nsecsElapsed();
        held.h.onDelta(QStringLiteral("A sentence. "));
        handOff += local.handedAt - start;
    }
    qint64 queued = 0;
    for (int i = 0; i < rounds; ++i) {
        const qint64 start = clock.nsecsElapsed();
        qint64 at = 0;
        QMetaObject::invokeMethod(
            &app, [&] { at = clock.nsecsElapsed(); }, Qt::QueuedConnection);
        QCoreApplication::processEvents();
        queued += at - start;
    }
    std::printf("delta to speech: %.2f us; bare queued call: %.2f us; ratio %.2f (%d pieces)\n",
                double(handOff) / rounds / 1e3, double(queued) / rounds / 1e3,
                queued > 0 ? double(handOff) / double(queued) : 0.0, local.pieces);
    return 0;
}
