#pragma once
// Runs the field helper application (support/FieldHelper.cpp) for a desktop
// test and talks to it line by line, keeping the test's event loop running
// while it waits (the helper may be asking this process for the clipboard).

#include <QProcess>
#include <QTest>
#include <QUrl>

namespace testsupport {

class FieldHelperProcess {
public:
    // The helper's program file, set by the test's build.
    static QString program() { return QString::fromLocal8Bit(qgetenv("VANTORIX_FIELD_HELPER")); }

    bool start(const QString &windowClass = QStringLiteral("fieldhelper"))
    {
        return startProgram(program(), {QStringLiteral("--class"), windowClass});
    }

    // Another program that speaks the same line protocol (a Tk window).
    bool startProgram(const QString &program, const QStringList &arguments)
    {
        m_process.setProgram(program);
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        // The helper is ready once its window is shown, which a loaded
        // machine can stretch.
        const QByteArray ready = readLine(30000);
        if (!ready.startsWith("ready "))
            return false;
        m_pid = ready.mid(6).toLongLong();
        return true;
    }

    ~FieldHelperProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(2000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    qint64 pid() const { return m_pid; }

    QByteArray command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        return readLine(5000);
    }
    QString value(const QByteArray &field) { return QUrl::fromPercentEncoding(command("value " + field)); }
    int returns() { return command("returns").toInt(); }
    int f8Presses() { return command("f8s").toInt(); }

private:
    QByteArray readLine(int timeoutMs)
    {
        if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, timeoutMs))
            return {};
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
    qint64 m_pid = 0;
};

} // namespace testsupport
