// An agent reply streamed into the AI Employee page, as a ratio to a baseline
// measured in the same run: 2,000 text pieces of an agent run arrive for an
// employee whose thread already holds 50 messages; each piece is stored and
// the page repaints before the next one. The baseline appends the same pieces
// to one QLabel, repainting it after each. Goal: at most 2x. Both sides are
// timed on the wall clock and in the process's CPU time (which a loaded
// machine's waits for a core leave out).
// Runs offscreen:  QT_QPA_PLATFORM=offscreen bench_agent_reply [pieces=2000]

#include "agent/core/AgentTurnRunner.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chatviews/views/EmployeeChatPage.h"

#include "platform/Clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <cstdio>
#include <ctime>

namespace {

struct HeldAgentRun : AgentTurnRunner {
    AgentTurnHandlers handlers;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers h) override
    {
        handlers = std::move(h);
    }
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString pieceAt(int i)
{
    return QStringLiteral("word%1 ").arg(i % 97);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pieces = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;

    ManualClock clock;
    EmployeeChatStore store(QString(), clock, clock);
    store.setEmployees(AIEmployee::defaultRoster());
    const QString id = store.employees().first().id;
    store.setSelectedEmployeeId(id);
    QList<ChatMessage> thread;
    for (int i = 0; i < 50; ++i)
        thread.append(ChatMessage(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                  QStringLiteral("Message %1 of the thread, with a few words in it.").arg(i)));
    store.setMessages(thread, id);
    HeldAgentRun agent;
    EmployeeTextChat::Sources s;
    s.chat.isSignedIn = [] { return true; };
    s.agent = &agent;
    EmployeeTextChat chat(store, std::move(s));
    AvatarImageCache avatars([](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); });
    EmployeeChatPage::Deps d;
    d.store = &store;
    d.chat = &chat;
    d.avatars = &avatars;
    EmployeeChatPage page(std::move(d));
    page.resize(720, 640);
    page.show();
    QApplication::processEvents();
    chat.send(id, QStringLiteral("go"), EmployeeTextChat::Route{QStringLiteral("gpt-5.6-luna"), true});
    QApplication::processEvents();

    QElapsedTimer timer;
    QElapsedTimer phase;
    qint64 storeNs = 0, refreshNs = 0, paintNs = 0;
    const double pageCpuStart = cpuMs();
    timer.start();
    for (int i = 0; i < pieces; ++i) {
        phase.start();
        agent.handlers.onDelta(pieceAt(i));
        storeNs += phase.nsecsElapsed();
        phase.start();
        QApplication::processEvents(); // the page's refresh
        refreshNs += phase.nsecsElapsed();
        phase.start();
        page.repaint();
        paintNs += phase.nsecsElapsed();
    }
    const double pageMs = timer.nsecsElapsed() / 1e6;
    const double pageCpuMs = cpuMs() - pageCpuStart;
    // What a repaint costs when nothing changed: the page's drawing alone.
    phase.start();
    for (int i = 0; i < 50; ++i)
        page.repaint();
    const double stillMs = phase.nsecsElapsed() / 1e6 / 50;

    QLabel label;
    label.setWordWrap(true);
    label.resize(600, 640);
    label.show();
    QString text;
    const double labelCpuStart = cpuMs();
    timer.restart();
    for (int i = 0; i < pieces; ++i) {
        text += pieceAt(i);
        label.setText(text);
        QApplication::processEvents();
        label.repaint();
    }
    const double labelMs = timer.nsecsElapsed() / 1e6;
    const double labelCpuMs = cpuMs() - labelCpuStart;
    std::printf("agent reply of %d pieces into a 50-message page: %.1f ms; one QLabel: %.1f ms; ratio %.2fx "
                "(goal at most 2x)\n",
                pieces, pageMs, labelMs, pageMs / labelMs);
    std::printf("  the page's share: stored %.1f ms, refreshed %.1f ms, repainted %.1f ms; a repaint without a "
                "change %.2f ms\n",
                storeNs / 1e6, refreshNs / 1e6, paintNs / 1e6, stillMs);
    std::printf("  CPU time: page %.1f ms, one QLabel %.1f ms, ratio %.2fx\n", pageCpuMs, labelCpuMs,
                pageCpuMs / labelCpuMs);
    return 0;
}
