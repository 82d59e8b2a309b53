// The workflows editor: vantorix-workflow-editor --origin <origin> --storage
// <uuid> --data-root <folder> --cache-root <folder>. It reads commands from
// its standard input, one JSON object a line, and ends when that closes.

#include "pages/workflows/WorkflowEditor.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QUuid>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption origin(QStringLiteral("origin"), QString(), QStringLiteral("origin"));
    const QCommandLineOption storage(QStringLiteral("storage"), QString(), QStringLiteral("uuid"));
    const QCommandLineOption dataRoot(QStringLiteral("data-root"), QString(), QStringLiteral("folder"));
    const QCommandLineOption cacheRoot(QStringLiteral("cache-root"), QString(), QStringLiteral("folder"));
    parser.addOptions({origin, storage, dataRoot, cacheRoot});
    parser.process(app);
    // The store's name becomes a folder's name: only a UUID is taken.
    const QUuid id = QUuid::fromString(parser.value(storage));
    const QUrl originUrl(parser.value(origin));
    if (id.isNull() || !originUrl.isValid() || parser.value(dataRoot).isEmpty() || parser.value(cacheRoot).isEmpty())
        return 2;

    WorkflowEditor editor(
        {originUrl, id.toString(QUuid::WithoutBraces), parser.value(dataRoot), parser.value(cacheRoot)});
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            // exit(), not quit(): the program's host window counts as one of
            // this editor's windows, and closing it is not the editor's to do.
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            editor.command(QJsonDocument::fromJson(line).object());
        }
    });
    editor.start();
    return app.exec();
}
