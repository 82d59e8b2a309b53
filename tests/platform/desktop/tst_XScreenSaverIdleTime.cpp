// Whether the idle time can be read, and when not, why: the reason the
// program logs must name what really happened (no display at all, a display
// that could not be opened, or a server without the screen-saver extension).

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include "platform/desktop/linux/XScreenSaverIdleTime.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

const testsupport::DesktopNeeds kIdleServerNeeds{.tools = {"Xvfb"}, .runBy = "any entry with Xvfb on the PATH"};

enum class IdleServer { NoneNamed, Unserved, WithoutExtension, WithExtension };

// An X server of the test's own on a free display number; the extension left
// out when asked. Its name (":N") once it listens, else empty.
QByteArray startOwnServer(QProcess &server, bool withExtension)
{
    QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1"),         QStringLiteral("-nolisten"),
                     QStringLiteral("tcp"),        QStringLiteral("-noreset"),  QStringLiteral("-screen"),
                     QStringLiteral("0"),          QStringLiteral("320x240x24")};
    if (!withExtension)
        args << QStringLiteral("-extension") << QStringLiteral("MIT-SCREEN-SAVER");
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(QStringLiteral("Xvfb"), args);
    if (!server.waitForStarted(5000))
        return {};
    QByteArray number;
    // The server writes its display number once it accepts connections.
    (void)QTest::qWaitFor(
        [&] {
            number += server.readAllStandardOutput();
            return number.contains('\n') || server.state() != QProcess::Running;
        },
        10000);
    number = number.trimmed();
    return number.isEmpty() ? QByteArray() : QByteArrayLiteral(":") + number;
}

} // namespace

Q_DECLARE_METATYPE(IdleServer)

class XScreenSaverIdleTimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reasonSaysWhatHappened_data()
    {
        QTest::addColumn<IdleServer>("server");
        QTest::addColumn<bool>("available");
        // "%1" stands for the display's name.
        QTest::addColumn<QString>("reason");
        QTest::newRow("no display at all") << IdleServer::NoneNamed << false << QStringLiteral("no X11 display");
        QTest::newRow("a display nobody serves")
            << IdleServer::Unserved << false << QStringLiteral("the X11 display %1 could not be opened");
        QTest::newRow("a server without the extension")
            << IdleServer::WithoutExtension << false
            << QStringLiteral("no screen-saver extension on the X11 display %1");
        QTest::newRow("a server with the extension") << IdleServer::WithExtension << true << QString();
    }
    void reasonSaysWhatHappened()
    {
        QFETCH(IdleServer, server);
        QFETCH(bool, available);
        QFETCH(QString, reason);

        QProcess own;
        const auto stopOwn = qScopeGuard([&own] {
            own.terminate();
            own.waitForFinished(5000);
        });
        const QByteArray display = qgetenv("DISPLAY");
        const auto restoreDisplay = qScopeGuard([display] {
            if (display.isNull())
                qunsetenv("DISPLAY");
            else
                qputenv("DISPLAY", display);
        });
        QByteArray name;
        switch (server) {
        case IdleServer::NoneNamed:
            qunsetenv("DISPLAY");
            break;
        case IdleServer::Unserved:
            name = QByteArrayLiteral(":987");
            break;
        case IdleServer::WithoutExtension:
        case IdleServer::WithExtension:
            VANTORIX_SKIP_UNLESS(kIdleServerNeeds);
            name = startOwnServer(own, server == IdleServer::WithExtension);
            QVERIFY2(!name.isEmpty(), "the test's own X server did not start");
            // Named through $DISPLAY, as the program finds its display.
            qputenv("DISPLAY", name);
            break;
        }

        const XScreenSaverIdleTime idle(server == IdleServer::Unserved ? name : QByteArray());
        QCOMPARE(idle.isAvailable(), available);
        QCOMPARE(idle.unavailableReason(),
                 reason.contains(QLatin1String("%1")) ? reason.arg(QString::fromLatin1(name)) : reason);
        // An unavailable reading gives no time; an available one a time.
        QCOMPARE(idle.secondsSinceInput().has_value(), available);
        if (available)
            QVERIFY(*idle.secondsSinceInput() >= 0);
    }
};

VANTORIX_TEST(XScreenSaverIdleTimeTest)
#include "tst_XScreenSaverIdleTime.moc"
