#pragma once
// A window of another process: an xmessage placed by the window manager. Its
// toolkit does not name its process on the window, so the window is found by
// its resource name and given its _NET_WM_PID as most applications set it.
// start() returns once the window manager has taken the window in (framed and
// mapped): before that it ignores requests to move or activate the window,
// and a loaded machine can make that take a while.

#include <QProcess>
#include <QString>
#include <QTest>

class OtherProcessWindow {
public:
    bool start(const QString &name, const QString &geometry = QStringLiteral("300x200+400+300"))
    {
        m_process.start(QStringLiteral("xmessage"),
                        {QStringLiteral("-name"), name, QStringLiteral("-geometry"), geometry, name});
        if (!m_process.waitForStarted(kReadyMs))
            return false;
        const auto found = [&] {
            const QString ids = run(
                QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("^%1$").arg(name)});
            if (!ids.isEmpty())
                id = ids.split(QLatin1Char('\n')).last().toULongLong();
            return id != 0;
        };
        if (!QTest::qWaitFor(found, kReadyMs)) {
            qWarning("OtherProcessWindow: no window of class %s", qPrintable(name));
            return false;
        }
        if (!QTest::qWaitFor([this] { return isManaged(id); }, kReadyMs)) {
            const QString w = QString::number(id);
            qWarning("OtherProcessWindow: window %s of class %s not taken in by the window manager:\n%s\n%s",
                     qPrintable(w), qPrintable(name),
                     qPrintable(run(QStringLiteral("xprop"), {QStringLiteral("-id"), w})),
                     qPrintable(run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), w})));
            return false;
        }
        run(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(id), QStringLiteral("-f"), QStringLiteral("_NET_WM_PID"),
             QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WM_PID"),
             QString::number(m_process.processId())});
        return true;
    }
    ~OtherProcessWindow()
    {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    qint64 pid() const { return m_process.processId(); }

    // The window manager has framed the window (its frame extents are set) and
    // mapped it.
    static bool isManaged(quintptr window)
    {
        const QString w = QString::number(window);
        return run(QStringLiteral("xprop"), {QStringLiteral("-id"), w, QStringLiteral("_NET_FRAME_EXTENTS")})
                   .contains(QLatin1Char('='))
            && run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), w}).contains(QLatin1String("IsViewable"));
    }

    static QString run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        p.waitForFinished(kReadyMs);
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }

    quintptr id = 0;
    // How long a step of the window's start may take on a loaded machine.
    static constexpr int kReadyMs = 20000;

private:
    QProcess m_process;
};
