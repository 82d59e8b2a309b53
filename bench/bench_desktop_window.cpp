// The desktop window's costs against Qt's plain parts, in one run, with the
// window as the tray application makes it (the stand-in signed in):
//  1. opening it cold, made, framed and shown as the window manager's
//     showMainWindow() does (frameless, sized to the work area), to the page
//     area's first paint, against a bare QMainWindow with as many plain
//     widgets (goal: at most 1.25×); showing the hidden window again the same
//     way, against the same bare cold open (goal: at most 0.2×);
//  2. a sidebar row's click to the new page's first paint, against
//     QStackedWidget::setCurrentIndex over the same pages' plain widgets
//     built beforehand (goal: at most 1.5×; the stack of three labels it
//     was compared with before is measured after it), and the same by page;
//  3. each settings pane's row click to the pane's first paint, against a
//     QScrollArea built and shown with as many plain widgets of the same kinds
//     as the pane's content, header included, labels wrapping where the
//     pane's do (goal: at most 1.3×; General under 16.7 ms); also, for
//     comparison with earlier figures, against the body alone, unwrapped.
// Each measure is the median of its repeats, the two sides interleaved. Run it
// under an X server (scripts/with-desktop) for the xcb figures.
//
//   bench_desktop_window [repeats=20]

#include "support/StandInDictation.h"

#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "app/FloatingBarWiring.h"
#include "floatingbar/WindowManager.h"
#include "floatingbar/views/BorderlessMainWindow.h"
#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"
#include "desktop/views/DesktopWindow.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarView.h"
#include "settings/SettingsPane.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/pages/views/SettingsPaneRow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Waits for the first paint of `target` or a widget inside it, from the
// moment the watcher was armed; the elapsed milliseconds, or -1 after 5 s.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    void arm(QElapsedTimer &since) { m_since = &since, m_target = nullptr, m_painted = -1; }
    void watch(QWidget *target) { m_target = target; }
    double wait()
    {
        QElapsedTimer deadline;
        deadline.start();
        while (m_painted < 0 && deadline.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return m_painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_painted < 0 && m_target && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (w == m_target || m_target->isAncestorOf(w))
                m_painted = double(m_since->nsecsElapsed()) / 1e6;
        }
        return false;
    }

private:
    QElapsedTimer *m_since = nullptr;
    QPointer<QWidget> m_target;
    double m_painted = -1;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The desktop window as the program shows it: frameless, its size and place
// in the work area as the window manager gives them.
std::unique_ptr<BorderlessMainWindow> programWindow(DesktopWindow &window, wiring::FloatingSurfaces &surfaces)
{
    auto managed = std::make_unique<BorderlessMainWindow>(&window, false, *surfaces.screens,
                                                          surfaces.surfaces->hasCompositingManager());
    const auto main = surfaces.screens->mainScreen();
    const QSizeF size = main ? WindowManager::kDesktopSize.boundedTo(main->visibleFrame.size() * 0.9)
                             : WindowManager::kDesktopSize;
    managed->setMinimumContentSize(WindowManager::kDesktopMinimumSize.boundedTo(size));
    QRectF frame(QPointF(0, 0), size);
    if (main)
        frame.moveCenter(main->visibleFrame.center());
    managed->setFrame(frame);
    return managed;
}

// The same count of plain widgets of the same kinds as `model`, in a column;
// labels keep their text and, when `wrap`, wrap where the model's do.
void addPlainWidgets(QWidget *parent, QVBoxLayout *column, const QWidget *model, bool wrap)
{
    for (QWidget *w : model->findChildren<QWidget *>()) {
        QWidget *plain = nullptr;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            auto *copy = new QLabel(label->text(), parent);
            copy->setWordWrap(wrap && label->wordWrap());
            plain = copy;
        } else if (auto *button = qobject_cast<QPushButton *>(w))
            plain = new QPushButton(button->text(), parent);
        else if (qobject_cast<QCheckBox *>(w))
            plain = new QCheckBox(parent);
        else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            auto *box = new QComboBox(parent);
            for (int i = 0; i < combo->count(); ++i)
                box->addItem(combo->itemText(i));
            plain = box;
        } else
            plain = new QWidget(parent);
        column->addWidget(plain);
    }
}

struct Ratio {
    double ours;
    double bare;
};

void report(const char *what, Ratio r, double goal)
{
    std::printf("%-44s %8.2f ms  bare %8.2f ms  %.2f× (goal ≤ %.2f×)\n", what, r.ours, r.bare,
                r.bare > 0 ? r.ours / r.bare : 0.0, goal);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir root;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        qputenv(var, QFile::encodeName(root.filePath(QString::fromLatin1(var))));
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
    std::printf("platform %s, %d repeats\n", qPrintable(QGuiApplication::platformName()), repeats);

    standin::Rig rig;
    if (!rig.started) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    rig.app().defaults().setBool("has_completed_onboarding", true);
    rig.beginTake(1.0); // the program's shell, between takes
    FirstPaint paint;
    wiring::FloatingSurfaces &surfaces = *rig.shell->surfaces;

    // 1. Cold open and re-show, against a bare main window.
    QList<double> cold, reshow, bare, bareReshow;
    int widgets = 0;
    for (int i = 0; i < repeats; ++i) {
        {
            auto windows = std::make_unique<wiring::AccountWindows>(*rig.shell->account);
            QElapsedTimer t;
            paint.arm(t);
            t.start();
            DesktopWindow &window = windows->desktopWindow();
            std::unique_ptr<BorderlessMainWindow> managed = programWindow(window, surfaces);
            managed->makeKeyAndOrderFront();
            paint.watch(window.currentPage());
            cold << paint.wait();
            widgets = int(window.findChildren<QWidget *>().size());
            settle();
            managed->orderOut();
            settle();
            paint.arm(t);
            t.start();
            surfaces.windowManager->keepWindowOnScreen(*managed);
            managed->makeKeyAndOrderFront();
            paint.watch(window.currentPage());
            reshow << paint.wait();
            settle();
            managed->orderOut();
        }
        settle();
        {
            QElapsedTimer t;
            paint.arm(t);
            t.start();
            QMainWindow plain;
            auto *central = new QWidget;
            auto *column = new QVBoxLayout(central);
            for (int k = 0; k < widgets; ++k)
                column->addWidget(new QLabel(QStringLiteral("row %1").arg(k)));
            plain.setCentralWidget(central);
            plain.resize(1280, 800);
            plain.show();
            paint.watch(central);
            bare << paint.wait();
            settle();
            plain.hide();
            settle();
            paint.arm(t);
            t.start();
            plain.show();
            paint.watch(central);
            bareReshow << paint.wait();
            settle();
        }
        settle();
    }
    std::printf("desktop window: %d widgets\n", widgets);
    report("open, cold", {median(cold), median(bare)}, 1.25);
    report("show again", {median(reshow), median(bare)}, 0.2);
    report("show again, against the bare window's", {median(reshow), median(bareReshow)}, 1);

    // 2. A sidebar row's click, against a prepared stack.
    wiring::AccountWindows windows(*rig.shell->account);
    DesktopWindow &window = windows.desktopWindow();
    std::unique_ptr<BorderlessMainWindow> managed = programWindow(window, surfaces);
    managed->makeKeyAndOrderFront();
    settle();
    QList<double> rowClick, stackSwitch, labelSwitch;
    const QStringList titles{QStringLiteral("History"), QStringLiteral("Dictionary"), QStringLiteral("Home")};
    // The baseline: a stack of the same pages' plain widgets (as many, of the
    // same kinds, labels wrapping where the pages' do), each page visited
    // once first so that it is made; the stack of three labels it had before
    // is measured beside it, for the earlier figures.
    QStackedWidget stack, labels;
    for (int k = 0; k < titles.size(); ++k) {
        QTest::mouseClick(window.sidebar()->row(titles[k]), Qt::LeftButton);
        settle();
        auto *plain = new QWidget;
        auto *column = new QVBoxLayout(plain);
        if (QWidget *page = window.currentPage())
            addPlainWidgets(plain, column, page, true);
        stack.addWidget(plain);
        labels.addWidget(new QLabel(DesktopWindow::notAvailableText()));
    }
    for (QStackedWidget *s : {&stack, &labels}) {
        s->resize(1020, 800);
        s->show();
    }
    settle();
    QMap<int, QList<double>> rowClickByPage, stackSwitchByPage;
    for (int i = 0; i < repeats; ++i) {
        const int k = i % titles.size();
        SidebarPageRow *row = window.sidebar()->row(titles[k]);
        QElapsedTimer t;
        paint.arm(t);
        t.start();
        QTest::mouseClick(row, Qt::LeftButton);
        paint.watch(window.currentPage());
        rowClick << paint.wait();
        rowClickByPage[k] << rowClick.last();
        settle();
        paint.arm(t);
        t.start();
        stack.setCurrentIndex(k);
        paint.watch(stack.currentWidget());
        stackSwitch << paint.wait();
        stackSwitchByPage[k] << stackSwitch.last();
        settle();
    }
    // The three labels on their own, after: interleaved with the row clicks,
    // their window painted again inside the next click's measure (a paint and
    // a round trip to the X server that the click did not cause).
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        paint.arm(t);
        t.start();
        labels.setCurrentIndex(i % titles.size());
        paint.watch(labels.currentWidget());
        labelSwitch << paint.wait();
        settle();
    }
    report("sidebar switch", {median(rowClick), median(stackSwitch)}, 1.5);
    report("sidebar switch, against three labels (before)", {median(rowClick), median(labelSwitch)}, 1.5);
    for (int k = 0; k < titles.size(); ++k) {
        const QByteArray name = "    to " + titles[k].toUtf8();
        report(name.constData(), {median(rowClickByPage[k]), median(stackSwitchByPage[k])}, 1.5);
    }
    stack.hide();
    labels.hide();

    // 3. The settings panes, against a scroll area of plain widgets of the same kinds.
    window.select(AppTab::Settings);
    settle();
    auto *page = qobject_cast<SettingsPage *>(window.currentPage());
    if (!page) {
        std::fprintf(stderr, "the settings page did not open\n");
        return 1;
    }
    // The plain side's scroll areas are made inside a window already shown, as the pane's are.
    QWidget host;
    auto *hostLayout = new QVBoxLayout(&host);
    host.resize(760, 800);
    host.show();
    settle();
    for (const SettingsPane pane : settingspane::all()) {
        QList<double> ours, plainPane, earlierPlain;
        for (int i = 0; i < repeats; ++i) {
            // From another pane each time, so the click builds the pane.
            page->selectPane(pane == SettingsPane::Shortcuts ? SettingsPane::General : SettingsPane::Shortcuts);
            settle();
            QElapsedTimer t;
            paint.arm(t);
            t.start();
            QTest::mouseClick(page->row(pane), Qt::LeftButton);
            paint.watch(page->paneBody());
            ours << paint.wait();
            settle();
            // The pane's whole content (header and body, wrapping as it
            // does), and for comparison with earlier figures the body alone
            // with no label wrapping.
            for (const bool whole : {true, false}) {
                const QWidget *model = whole ? page->content()->widget() : page->paneBody();
                paint.arm(t);
                t.start();
                auto *area = new QScrollArea(&host);
                auto *content = new QWidget;
                auto *column = new QVBoxLayout(content);
                addPlainWidgets(content, column, model, whole);
                area->setWidget(content);
                area->setWidgetResizable(true);
                hostLayout->addWidget(area);
                area->show();
                paint.watch(content);
                (whole ? plainPane : earlierPlain) << paint.wait();
                settle();
                delete area;
            }
        }
        const QByteArray name = "pane " + settingspane::rawValue(pane).toUtf8();
        report(name.constData(), {median(ours), median(plainPane)}, 1.3);
        std::printf("%-44s %8.2f ms  %.2f×\n", "    against the body alone, unwrapped", median(earlierPlain),
                    median(earlierPlain) > 0 ? median(ours) / median(earlierPlain) : 0.0);
        if (pane == SettingsPane::General)
            std::printf("%-44s %8.2f ms (goal < 16.7 ms)\n", "pane general, absolute", median(ours));
    }
    return 0;
}
