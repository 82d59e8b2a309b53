#pragma once
// A window of another process: an xmessage placed by the window manager. Its
// toolkit does not name its process on the window, so the window is found by
// its resource name and given its _NET_WM_PID as most applications set it.

#include <QProcess>
#include <QString>
#include <QTest>

class OtherProcessWindow {
public:
    bool start(const QString &name, const QString &geometry = QStringLiteral("300x200+400+300"))
    {
        m_process.start(QStringLiteral("xmessage"),
                        {QStringLiteral("-name"), name, QStringLiteral("-geometry"), geometry, name});
        if (!m_process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 200 && !id; ++i) {
            QTest::qWait(25);
            const QString found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--classname"),
                                                                  QStringLiteral("^%1$").arg(name)});
            if (!found.isEmpty())
                id = found.split(QLatin1Char('\n')).last().toULongLong();
        }
        if (!id)
            return false;
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("-f"),
                                      QStringLiteral("_NET_WM_PID"), QStringLiteral("32c"), QStringLiteral("-set"),
                                      QStringLiteral("_NET_WM_PID"), QString::number(m_process.processId())});
        return true;
    }
    ~OtherProcessWindow()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    qint64 pid() const { return m_process.processId(); }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(5000);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }

    quintptr id = 0;

private:
    QProcess m_process;
};
