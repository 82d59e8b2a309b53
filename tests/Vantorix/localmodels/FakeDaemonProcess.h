#pragma once
// A daemon's child process driven by the test: it records launches and what
// the daemon writes, and the test hands it output and its death.

#include "localmodels/DaemonProcess.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>

class FakeDaemonProcess : public DaemonProcess {
public:
    struct Launch {
        QString program;
        QStringList arguments;
        QProcessEnvironment environment;
        QString workingDirectory;
    };

    void launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                const QString &workingDirectory) override
    {
        launched = Launch{program, arguments, environment, workingDirectory};
        running = true;
    }
    bool write(const QByteArray &bytes) override
    {
        if (!running || failWrites)
            return false;
        written << bytes;
        return true;
    }
    bool isRunning() const override { return running; }
    qint64 processId() const override { return running ? pid : 0; }
    void end() override
    {
        running = false;
        ended = true;
    }

    void say(const QByteArray &bytes) { Q_EMIT output(bytes); }
    void die()
    {
        running = false;
        Q_EMIT exited();
    }
    // The requests written so far, parsed.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        for (const QByteArray &line : written)
            out << QJsonDocument::fromJson(line).object();
        return out;
    }

    std::optional<Launch> launched;
    QList<QByteArray> written;
    bool running = false;
    bool ended = false;
    qint64 pid = 0;
    bool failWrites = false;
};
