// The baseline of bench_startup: one plain Qt tray icon in an executable of
// its own, linked against Qt Widgets alone, so its start-up and memory are
// what any Qt tray program pays. Prints "ready" once the icon is shown.

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::blue);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
