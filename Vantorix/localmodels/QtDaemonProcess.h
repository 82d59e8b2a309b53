#pragma once
// A daemon's child process over QProcess.

#include "localmodels/DaemonProcess.h"

#include <QProcess>

class QtDaemonProcess : public DaemonProcess {
    Q_OBJECT
public:
    explicit QtDaemonProcess(QObject *parent = nullptr);
    ~QtDaemonProcess() override;

    void launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                const QString &workingDirectory) override;
    bool write(const QByteArray &bytes) override;
    bool isRunning() const override;
    void end() override;
    qint64 processId() const override;

private:
    QProcess m_process;
    bool m_exitReported = false;
};
