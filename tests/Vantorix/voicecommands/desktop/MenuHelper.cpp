// Another application with a menu bar, for the menu reader's desktop tests.
// It reads commands on standard input, one per line, and answers each with
// one line on standard output:
//
//   triggered   the menu commands triggered so far, joined by "|"
//   clicks      how many mouse presses reached its window
//   activate    raise the window and take the input focus; "ok"
//   quit
//
// Menus: File (New Note Ctrl+N, a separator, Open… Ctrl+O, Save As
// Ctrl+Shift+S, Export disabled, Recent ▸ (Shopping.txt, More ▸ (Archive.txt,
// Deeper ▸ (Too Deep))), Templates ▸ (empty), Quit Notes Ctrl+Q), Edit (Undo
// Ctrl+Z, Find Alt+Ctrl+F), Help (About). With --many, a menu "Many" of
// 150 items follows. The window covers the top of the screen (where the
// command mode card shows). It prints "ready <pid>" once its window is shown.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
class Window : public QMainWindow {
public:
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        ++clicks;
        QMainWindow::mousePressEvent(event);
    }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool many = app.arguments().contains(QStringLiteral("--many"));
    Window window;
    window.setWindowTitle(QStringLiteral("Menu helper"));
    QStringList triggered;
    auto add = [&triggered](QMenu *menu, const QString &title, const QKeySequence &keys = {}) {
        QAction *action = menu->addAction(title);
        action->setShortcut(keys);
        QObject::connect(action, &QAction::triggered, [&triggered, title] { triggered << title; });
        return action;
    };
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("&File"));
    add(file, QStringLiteral("New Note"), QKeySequence(QStringLiteral("Ctrl+N")));
    file->addSeparator();
    add(file, QStringLiteral("Open…"), QKeySequence(QStringLiteral("Ctrl+O")));
    add(file, QStringLiteral("Save As"), QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    add(file, QStringLiteral("Export"))->setEnabled(false);
    QMenu *recent = file->addMenu(QStringLiteral("Recent"));
    add(recent, QStringLiteral("Shopping.txt"));
    QMenu *more = recent->addMenu(QStringLiteral("More"));
    add(more, QStringLiteral("Archive.txt"));
    add(more->addMenu(QStringLiteral("Deeper")), QStringLiteral("Too Deep"));
    file->addMenu(QStringLiteral("Templates"));
    add(file, QStringLiteral("Quit Notes"), QKeySequence(QStringLiteral("Ctrl+Q")));
    QMenu *edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, QStringLiteral("Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    add(edit, QStringLiteral("Find"), QKeySequence(QStringLiteral("Ctrl+Alt+F")));
    add(window.menuBar()->addMenu(QStringLiteral("&Help")), QStringLiteral("About"));
    if (many) {
        QMenu *lots = window.menuBar()->addMenu(QStringLiteral("Many"));
        for (int i = 1; i <= 150; ++i)
            add(lots, QStringLiteral("Item %1").arg(i));
    }
    window.setGeometry(0, 0, 1280, 400);
    window.show();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream out(stdout);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        if (!fgets(buffer, sizeof buffer, stdin)) {
            app.quit();
            return;
        }
        const QString line = QString::fromUtf8(buffer).trimmed();
        if (line == QLatin1String("triggered"))
            out << triggered.join(QLatin1Char('|')) << Qt::endl;
        else if (line == QLatin1String("clicks"))
            out << window.clicks << Qt::endl;
        else if (line == QLatin1String("activate")) {
            window.raise();
            window.activateWindow();
            out << "ok" << Qt::endl;
        } else if (line == QLatin1String("quit"))
            app.quit();
        else
            out << "?" << Qt::endl;
    });
    QTimer::singleShot(0, &window, [&] { out << "ready " << QCoreApplication::applicationPid() << Qt::endl; });
    return app.exec();
}
