// The workflows page shown again for the same account, under an X server
// (scripts/with-desktop), against its first open in the same run: the first
// open is the tab's click until the editor program has started and loaded the
// stand-in's workflows; showing it again is the click until the page's first
// paint, the editor kept as it was. Each repeat opens the page for an account
// of its own (so the first open really starts an editor), then switches away
// and back a few times. Goal: shown again at most 0.05× the first open.
//
//   bench_workflows_page [repeats=5] [reshows=9]

#include "devservice/DevService.h"
#include "pages/WorkflowBrowserStore.h"
#include "pages/views/WorkflowsPage.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

template<typename Done>
bool spinUntil(Done done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// Notes the page's paints.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: run inside scripts/with-desktop\n");
        return 2;
    }
    QApplication application(argc, argv);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int reshows = argc > 2 ? std::max(1, atoi(argv[2])) : 9;

    devservice::DevService service;
    if (!service.start()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    const QUrl origin = service.webBaseUrl();
    QTemporaryDir folders;
    UserDefaults defaults;
    WorkflowBrowserStore::Sources sources;
    sources.editorPath = QStringLiteral(VANTORIX_WORKFLOW_EDITOR_PATH);
    sources.dataRoot = folders.filePath(QStringLiteral("data"));
    sources.cacheRoot = folders.filePath(QStringLiteral("cache"));
    sources.origin = [origin] { return origin; };
    sources.origins = [origin] { return QList<QUrl>{origin}; };
    sources.openOutside = [](const QUrl &) {};
    if (::geteuid() == 0)
        sources.environment = {QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                               QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")};
    WorkflowBrowserStore store(defaults, sources);

    QString email;
    QStackedWidget window;
    window.resize(900, 640);
    auto *other = new QLabel(QStringLiteral("Home"));
    auto *page = new WorkflowsPage(store, [&email]() -> std::optional<QString> { return email; });
    window.addWidget(other);
    window.addWidget(page);
    PaintWatch watch;
    page->installEventFilter(&watch);
    window.show();
    spinUntil([&] { return window.isVisible(); }, 5000);

    QList<double> first, again;
    for (int r = 0; r < repeats; ++r) {
        email = QStringLiteral("bench%1@example.com").arg(r);
        window.setCurrentWidget(other);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window.setCurrentWidget(page);
        const bool loaded = spinUntil(
            [&] {
                return store.windowId() != 0 && !store.isLoading()
                    && store.currentUrl().path() == QLatin1String("/vantorix/dashboard/workflows");
            },
            30000);
        if (!loaded) {
            std::fprintf(stderr, "the editor did not show the workflows (%s)\n",
                         qPrintable(store.errorMessage().value_or(QStringLiteral("no error"))));
            return 1;
        }
        first << timer.nsecsElapsed() / 1e6;
        const qint64 editor = store.editorPid();
        for (int s = 0; s < reshows; ++s) {
            window.setCurrentWidget(other);
            spinUntil([] { return false; }, 30);
            watch.painted = false;
            timer.restart();
            window.setCurrentWidget(page);
            if (!spinUntil([&] { return watch.painted; }, 5000)) {
                std::fprintf(stderr, "the page was not painted again\n");
                return 1;
            }
            again << timer.nsecsElapsed() / 1e6;
            if (store.editorPid() != editor) {
                std::fprintf(stderr, "showing the page again started another editor\n");
                return 1;
            }
        }
    }
    const double a = medianOf(first), b = medianOf(again);
    std::printf("repeats %d, shown again %d times each\n", repeats, reshows);
    std::printf("first open (editor start and page load) median %.1f ms (min %.1f, max %.1f)\n", a,
                *std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
    std::printf("shown again, click to first paint       median %.2f ms (min %.2f, max %.2f)\n", b,
                *std::min_element(again.begin(), again.end()), *std::max_element(again.begin(), again.end()));
    std::printf("ratio %.3fx (goal <= 0.05x)\n", a > 0 ? b / a : 0.0);
    return 0;
}
