// The recent media shelf's first appearance, under an X server
// (scripts/with-desktop): a copied image handed to the queue until the
// shelf's panel has painted its tile's placeholder, against a bare 108 × 108
// frameless window from show() to its first paint, in the same run.
// Goal: the shelf at most 1.3 times the bare window.

#include "Holdwell/recentmedia/RecentMediaQueue.h"
#include "Holdwell/recentmedia/RecentMediaWindowController.h"
#include "Holdwell/recentmedia/views/RecentMediaShelfWindow.h"
#include "Holdwell/store/ClipboardProjectsHub.h"

#include "platform/desktop/MotionPreference.h"
#include "platform/desktop/linux/QtScreenProvider.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace {

class BareShelfWindow : public QWidget {
public:
    BareShelfWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        resize(108, 108);
    }
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 184));
        painted = true;
    }
};

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

template<typename Done>
bool spinUntil(Done done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server: run inside scripts/with-desktop\n");
        return 2;
    }
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QApplication application(argc, argv);
    const int repeats = argc > 1 ? std::max(3, atoi(argv[1])) : 21;

    QtScheduler scheduler;
    QtScreenProvider screens;
    UsualMotion motion;
    ClipboardProjectsHub hub;
    RecentMediaQueue queue;
    RecentMediaShelfWindow window(RecentMediaShelfWindow::Services{hub, scheduler, screens, nullptr});
    RecentMediaWindowController::Services s{queue, screens, motion, scheduler};
    RecentMediaWindowController controller(std::move(s), window);
    controller.start();
    bool painted = false;
    QObject::connect(&window, &RecentMediaShelfWindow::painted, [&painted] { painted = true; });

    // Made once, like the shelf's panel: each run shows the window that exists.
    BareShelfWindow plain;
    plain.winId();
    QList<double> shelf, bare;
    for (int i = 0; i < repeats; ++i) {
        {
            // Bytes that do not decode: the tile stays its placeholder.
            const ClipboardItem copied = ClipboardItem::image(QByteArray("copy ") + QByteArray::number(i), QDateTime());
            painted = false;
            QElapsedTimer t;
            t.start();
            queue.enqueue(copied);
            if (!spinUntil([&] { return painted; })) {
                std::fprintf(stderr, "the shelf never painted\n");
                return 1;
            }
            shelf << t.nsecsElapsed() / 1e6;
            queue.removeAll();
            spinUntil([&] { return !window.isVisible(); });
        }
        {
            plain.painted = false;
            QElapsedTimer t;
            t.start();
            plain.show();
            if (!spinUntil([&] { return plain.painted; })) {
                std::fprintf(stderr, "the bare window never painted\n");
                return 1;
            }
            bare << t.nsecsElapsed() / 1e6;
            plain.hide();
        }
        QCoreApplication::processEvents();
    }
    const double ours = medianOf(shelf), theirs = medianOf(bare);
    std::printf("copy to the shelf's first paint: %.2f ms; bare 108x108 window show to first paint: %.2f ms; "
                "ratio %.2f (goal <= 1.3); %d runs\n",
                ours, theirs, theirs > 0 ? ours / theirs : 0.0, repeats);
    return 0;
}
