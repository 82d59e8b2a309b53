#pragma once
// What a desktop test needs of the machine, stated once per test file, and
// the skip when something is missing:
//
//   const testsupport::DesktopNeeds kBarNeeds{.tools = {"xdotool"}, .xcb = true,
//                                          .runBy = "CTest under Xvfb"};
//   void aTest() { VANTORIX_SKIP_UNLESS(kBarNeeds); ... }
//
// The skip goes in the test function (QSKIP returns from it), never in
// initTestCase().

#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

namespace testsupport {

// How long the window manager and the program may take to carry out a request
// on a private desktop: every wait is for the outcome itself, and a loaded
// machine stretches it.
inline constexpr int kSettleMs = 20000;

struct DesktopNeeds {
    QStringList tools; // programs on the PATH (xdotool, xmessage …)
    bool display = false; // an X display ($DISPLAY)
    bool sessionBus = false; // a session bus ($DBUS_SESSION_BUS_ADDRESS)
    bool xcb = false; // Qt on the xcb platform
    QString runBy; // what provides all of it (a CTest entry, a script)
};

// Why the test cannot run here; empty when everything it needs is present.
inline QString unmetNeeds(const DesktopNeeds &needs)
{
    QStringList missing;
    for (const QString &tool : needs.tools)
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    if (needs.display && qEnvironmentVariableIsEmpty("DISPLAY"))
        missing << QStringLiteral("an X display");
    if (needs.sessionBus && qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        missing << QStringLiteral("a session bus");
    if (needs.xcb && QGuiApplication::platformName() != QLatin1String("xcb"))
        missing << QStringLiteral("the xcb platform");
    if (missing.isEmpty())
        return {};
    QString why = QStringLiteral("needs ") + missing.join(QStringLiteral(", "));
    if (!needs.runBy.isEmpty())
        why += QStringLiteral("; ") + needs.runBy + QStringLiteral(" runs this");
    return why;
}

} // namespace testsupport

#define VANTORIX_SKIP_UNLESS(needs)                                                                                    \
    do {                                                                                                               \
        const QString unmetNeeds_ = testsupport::unmetNeeds(needs);                                                    \
        if (!unmetNeeds_.isEmpty())                                                                                    \
            QSKIP(qPrintable(unmetNeeds_));                                                                            \
    } while (false)
