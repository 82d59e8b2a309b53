#pragma once
// The child process of a local model daemon: its standard input is written,
// its standard output arrives in pieces as it is read, its standard error is
// discarded. Tests put a process of their own in its place.

#include <QByteArray>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class DaemonProcess : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DaemonProcess() override = default;

    // Starts the program in the working directory; a program that cannot
    // start reports exited().
    virtual void launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                        const QString &workingDirectory) = 0;
    // False when the bytes cannot be handed to the child.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual bool isRunning() const = 0;
    // Ends the child; no signal follows.
    virtual void end() = 0;
    // The running child's process id; 0 when none runs (or the process is not one of the system's).
    virtual qint64 processId() const { return 0; }

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void exited();
};
