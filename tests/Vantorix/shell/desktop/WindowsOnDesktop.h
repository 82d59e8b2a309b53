// What the desktop tests of where a take lands among several windows share:
// Chromium started as users start it, the field read back, the program's
// insertions counted.

#pragma once

#include "ApplicationFieldsRig.h"

namespace {

// Chromium as users start it: no accessibility switch.
inline QStringList plainChromiumArguments(const QTemporaryDir &profile, const QString &url)
{
    QStringList args{QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile")),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--no-default-browser-check"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--password-store=basic"),
                     QStringLiteral("--disable-dev-shm-usage")};
    if (geteuid() == 0)
        args << QStringLiteral("--no-sandbox");
    return args << url;
}

const Pick kEditableText = [](const QJsonObject &e) {
    return e.value(QLatin1String("role")).toString() == QLatin1String("text") && has(e, "editable");
};

struct Started {
    QProcess process;
    ~Started()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

inline bool insertionDone(desktop::App &app, qsizetype before)
{
    return QTest::qWaitFor(
        [&] { return app.log().count(QStringLiteral("[DictationPasteController] method=")) > before; }, kStepMs);
}

inline qsizetype insertions(desktop::App &app)
{
    return app.log().count(QStringLiteral("[DictationPasteController] method="));
}

inline QString activeWindow()
{
    return desktop::run(QStringLiteral("xdotool"), {"getactivewindow"});
}

} // namespace
