// A terminal whose shell keeps exactly the bytes that arrive, for desktop
// tests of what dictation gives a terminal.

#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace {

inline QString fileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A terminal whose shell keeps exactly the bytes that arrive, without line
// editing, in a file; with `echo` the terminal shows them as they arrive (as
// a shell does), else nothing.
struct TerminalSink {
    QProcess process;
    QString out;

    bool start(const QString &terminal, const QTemporaryDir &dir, bool echo = false)
    {
        out = dir.filePath(QStringLiteral("typed"));
        const QString script = dir.filePath(QStringLiteral("sink.sh"));
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("stty -icanon %1\nexec cat > '%2'\n")
                    .arg(echo ? QStringLiteral("echo") : QStringLiteral("-echo"), out)
                    .toUtf8());
        f.close();
        if (terminal == QLatin1String("lxterminal"))
            process.start(terminal, {QStringLiteral("--no-remote"), QStringLiteral("--command=sh ") + script});
        else
            process.start(terminal, {QStringLiteral("-e"), QStringLiteral("sh"), script});
        return process.waitForStarted(5000);
    }
    QString typed() const { return fileText(out); }
    ~TerminalSink()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
};

} // namespace
