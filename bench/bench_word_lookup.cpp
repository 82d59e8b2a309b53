// The reader's look-up of the spoken word on screen, against one bare
// AT-SPI range-extents call for the same word, in the same run: a passage of
// 2,000 words in another process's text view; each round looks up one of
// its first words (those in view). The reader's look-up is the one it makes
// for every word (screenwordlookup::lookUp): the word's text where the
// passage says (is it still the word?) and its box, in one call, with the
// visible part of the view kept from the last follow tick. The tick's own
// look-up, which reads the visible part again in the same call, is timed
// beside it.
// Needs a desktop with an accessibility bus:
//   scripts/with-desktop build/bench/bench_word_lookup [rounds=200]
// The text view is this program started again with "--passage 2000".

#include "AtspiApplications.h"

#include "Lectorine/interface/ScreenTextAnchor.h"
#include "Lectorine/interface/ScreenWordLookup.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QProcess>

#undef signals
#include <atspi/atspi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

double medianOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double timedMs(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

QString passage(int words)
{
    const QStringList pool = QStringLiteral("the reader follows every spoken word across the page while the voice "
                                            "keeps going from one line to the next without stopping")
                                 .split(QLatin1Char(' '));
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << pool.at(i % pool.size());
    return out.join(QLatin1Char(' '));
}

int passageWindow(int words)
{
    QPlainTextEdit view;
    view.setPlainText(passage(words));
    view.resize(900, 700);
    view.show();
    view.activateWindow();
    view.setFocus();
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

AtspiAccessible *findText(AtspiAccessible *a, int depth)
{
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < n; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(a, i, nullptr);
        if (!child)
            continue;
        if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_TEXT)
            return child;
        AtspiAccessible *found = depth < 20 ? findText(child, depth + 1) : nullptr;
        g_object_unref(child);
        if (found)
            return found;
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 2 && args.at(1) == QLatin1String("--passage"))
        return passageWindow(args.at(2).toInt());
    const int rounds = args.size() > 1 ? std::max(1, args.at(1).toInt()) : 200;
    const int words = 2000;

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--passage"), QString::number(words)});
    if (!helper.waitForReadyRead(60000)) {
        std::printf("the passage's window did not start\n");
        return 1;
    }
    const qint64 pid = helper.processId();
    LinuxAccessibility accessibility;
    accessibility.waitForProbe(10000);
    if (atspi_init() < 0 || !accessibility.isTrusted()) {
        std::printf("no accessibility bus\n");
        return 1;
    }
    QElapsedTimer wait;
    wait.start();
    AtspiAccessible *application = nullptr;
    AtspiAccessible *element = nullptr;
    while (!element && wait.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (!application)
            application = applicationOf(pid);
        if (application)
            element = findText(application, 0);
    }
    // The reader holds the element its selection came from: the focused one.
    std::optional<FocusedElement> focused;
    while (element && !(focused && focused->element) && wait.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        focused = QCoro::waitFor(accessibility.focusedElement(pid, 2000));
    }
    if (!element || !focused || !focused->element) {
        std::printf("the passage's text is not on the bus (%s)\n", element ? "not focused" : "no text element");
        return 1;
    }
    AtspiText *text = atspi_accessible_get_text_iface(element);

    const QString spoken = passage(words);
    auto anchor = std::make_shared<ScreenTextAnchor>(
        ScreenTextAnchor{focused->element, 0, {}, spoken, screenwords::ranges(spoken)});
    QList<double> bare, ours, ticks;
    int found = 0;
    int tickFound = 0;
    auto lookUp = [&](const WordRange &word) {
        const screenwordlookup::Lookup answer = QCoro::waitFor(screenwordlookup::lookUp(accessibility, anchor, word));
        return answer.kind == screenwordlookup::Lookup::Kind::Found && anchor->view;
    };
    for (int i = 0; i < rounds; ++i) {
        const WordRange word = anchor->words.at(i % 40);
        const TextRange source = anchor->sourceRange(word);
        bare << timedMs([&] {
            AtspiRect *r = atspi_text_get_range_extents(
                text, gint(source.location), gint(source.location + source.length), ATSPI_COORD_TYPE_SCREEN, nullptr);
            g_free(r);
        });
        ours << timedMs([&] { found += lookUp(word) ? 1 : 0; });
        anchor->viewDue = true;
        ticks << timedMs([&] { tickFound += lookUp(word) ? 1 : 0; });
    }
    std::printf("word look-up in a %d-word passage: ours %.3f ms (%d of %d found), bare range extents %.3f ms "
                "(medians of %d): %.2fx (goal 1.5x); the follow tick's look-up with the visible area %.3f ms "
                "(%d found): %.2fx\n",
                words, medianOf(ours), found, rounds, medianOf(bare), rounds, medianOf(ours) / medianOf(bare),
                medianOf(ticks), tickFound, medianOf(ticks) / medianOf(bare));
    g_object_unref(text);
    g_object_unref(element);
    g_object_unref(application);
    helper.kill();
    helper.waitForFinished();
    return 0;
}
