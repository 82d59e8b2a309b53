#include "localmodels/QtDaemonProcess.h"

QtDaemonProcess::QtDaemonProcess(QObject *parent) : DaemonProcess(parent)
{
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::readyReadStandardOutput, this,
            [this] { Q_EMIT output(m_process.readAllStandardOutput()); });
    const auto reportExit = [this] {
        if (m_exitReported)
            return;
        m_exitReported = true;
        Q_EMIT exited();
    };
    connect(&m_process, &QProcess::finished, this, reportExit);
    connect(&m_process, &QProcess::errorOccurred, this, [reportExit](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            reportExit();
    });
}

QtDaemonProcess::~QtDaemonProcess()
{
    end();
}

void QtDaemonProcess::launch(const QString &program, const QStringList &arguments,
                             const QProcessEnvironment &environment, const QString &workingDirectory)
{
    m_exitReported = false;
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(workingDirectory);
    m_process.start(program, arguments, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool QtDaemonProcess::write(const QByteArray &bytes)
{
    if (m_process.state() != QProcess::Running)
        return false;
    return m_process.write(bytes) == bytes.size();
}

bool QtDaemonProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 QtDaemonProcess::processId() const
{
    return m_process.state() == QProcess::Running ? m_process.processId() : 0;
}

void QtDaemonProcess::end()
{
    m_exitReported = true;
    disconnect(&m_process, nullptr, this, nullptr);
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Its input closing ends a daemon; the kill makes sure of it, and the
    // wait lets the process object go without a process behind it.
    m_process.closeWriteChannel();
    m_process.kill();
    m_process.waitForFinished(2000);
}

#include "moc_QtDaemonProcess.cpp"
