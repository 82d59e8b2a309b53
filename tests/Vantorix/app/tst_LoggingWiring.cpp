// The program's logging as main installs it: messages of the program's own
// categories reach the file log (debug and info only under verbose logging)
// and still reach the console's handler; the verbose switch follows its
// setting from any thread.

#include "app/AppServices.h"
#include "platform/Platform.h"
#include "app/LoggingWiring.h"
#include "app/ServiceWiring.h"

#include "audio/AudioLogging.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "pipeline/PipelineLogging.h"

#include "support/TestRunner.h"

#include "platform/UserDefaults.h"
#include "platform/PlatformLogging.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QTest>
#include <QUuid>

#include <thread>

Q_LOGGING_CATEGORY(lcOtherLibrary, "other.library")

namespace {

// Stands for Qt's console output: the handler installed before the program's.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            QMutexLocker lock(&s_mutex);
            if (s_lines)
                *s_lines << message;
        });
    }
    ~ConsoleCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    bool contains(const QString &text) const
    {
        QMutexLocker lock(&s_mutex);
        return m_lines.contains(text);
    }

private:
    QStringList m_lines;
    QtMessageHandler m_previous;
    static inline QMutex s_mutex;
    static inline QStringList *s_lines = nullptr;
};

QString logText()
{
    filelog::flush();
    QFile file(filelog::logFileURL());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString uniqueLine(const char *tag)
{
    return QStringLiteral("[%1] %2").arg(QLatin1String(tag), QUuid::createUuid().toString(QUuid::WithoutBraces));
}

} // namespace

class LoggingWiringTest : public QObject {
    Q_OBJECT
    std::unique_ptr<AppServices> app;

private Q_SLOTS:
    void initTestCase()
    {
        app = std::make_unique<AppServices>(platform::headlessServices());
        wiring::installServices(*app, true);
    }
    void cleanupTestCase() { app.reset(); }

    void categoryMessagesReachTheFileLog_data()
    {
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("inFileLog");
        QTest::newRow("warning, quiet") << false << int(QtWarningMsg) << true;
        QTest::newRow("critical, quiet") << false << int(QtCriticalMsg) << true;
        QTest::newRow("debug, quiet") << false << int(QtDebugMsg) << false;
        QTest::newRow("info, quiet") << false << int(QtInfoMsg) << false;
        QTest::newRow("debug, verbose") << true << int(QtDebugMsg) << true;
        QTest::newRow("info, verbose") << true << int(QtInfoMsg) << true;
    }
    void categoryMessagesReachTheFileLog()
    {
        QFETCH(bool, verbose);
        QFETCH(int, type);
        QFETCH(bool, inFileLog);
        ConsoleCapture console;
        wiring::installLogging();
        app->defaults().setBool(foundationsettings::kVerboseLogging.name, verbose);

        const QString own = uniqueLine("InputTap");
        const QString other = uniqueLine("Other");
        switch (type) {
        case QtDebugMsg:
            qCDebug(lcAudio).noquote() << own;
            qCDebug(lcOtherLibrary).noquote() << other;
            break;
        case QtInfoMsg:
            qCInfo(lcAudio).noquote() << own;
            qCInfo(lcOtherLibrary).noquote() << other;
            break;
        case QtWarningMsg:
            qCWarning(lcAudio).noquote() << own;
            qCWarning(lcOtherLibrary).noquote() << other;
            break;
        default:
            qCCritical(lcAudio).noquote() << own;
            qCCritical(lcOtherLibrary).noquote() << other;
            break;
        }
        app->defaults().remove(foundationsettings::kVerboseLogging.name);

        const QString log = logText();
        QCOMPARE(log.contains(own + QLatin1Char('\n')), inFileLog);
        // Another library's lines are the console's alone.
        QVERIFY(!log.contains(other));
        QVERIFY(console.contains(other));
        // What the program logs still reaches the console; a quiet debug line not even that.
        QCOMPARE(console.contains(own), inFileLog);
    }

    // A message carrying outside text reaches the file log and the console
    // with its control characters escaped, also another library's (the
    // console only): it forges no line and sends no terminal a sequence.
    void controlCharactersReachTheLogEscaped()
    {
        ConsoleCapture console;
        wiring::installLogging();
        const QString tail = QStringLiteral("\x1b[2J\r\n00:00:00.000 [AppDelegate] forged") + QChar(0);
        const QString escapedTail = QStringLiteral("\\x1b[2J\\r\\n00:00:00.000 [AppDelegate] forged\\x00");
        const QString own = uniqueLine("InputTap");
        const QString other = uniqueLine("Other");
        qCWarning(lcAudio).noquote() << own + tail;
        qCWarning(lcOtherLibrary).noquote() << other + tail;
        const QString log = logText();
        QVERIFY2(log.contains(own + escapedTail + QLatin1Char('\n')), qPrintable(log.right(300)));
        QVERIFY(!log.contains(QStringLiteral("\x1b")));
        QVERIFY(console.contains(own + escapedTail));
        QVERIFY(console.contains(other + escapedTail));
    }

    // The switch follows "vantorix_verbose_logging" as it changes, from any
    // thread, and a debug line's expression is evaluated only while it is on.
    void verboseSwitchFollowsItsSetting()
    {
        ConsoleCapture console;
        wiring::installLogging();
        UserDefaults &settings = app->defaults();
        int built = 0;
        auto line = [&built] {
            ++built;
            return QStringLiteral("[TakeLifecycle] built");
        };

        settings.remove(foundationsettings::kVerboseLogging.name);
        QVERIFY(!verboseLoggingEnabled());
        qCDebug(lcPipeline) << line();
        QCOMPARE(built, 0);

        settings.setBool(foundationsettings::kVerboseLogging.name, true);
        QVERIFY(verboseLoggingEnabled());
        QVERIFY(lcPipeline().isDebugEnabled());
        QVERIFY(lcPlatform().isInfoEnabled());
        qCDebug(lcPipeline) << line();
        QCOMPARE(built, 1);

        std::thread([&settings] { settings.setBool(foundationsettings::kVerboseLogging.name, false); }).join();
        QVERIFY(!verboseLoggingEnabled());
        QVERIFY(!lcPipeline().isDebugEnabled());
        QVERIFY(lcPipeline().isWarningEnabled());

        // A suite followed later (a new run's settings) is followed instead.
        auto fresh = std::make_shared<UserDefaults>();
        fresh->setBool(foundationsettings::kVerboseLogging.name, true);
        wiring::followVerboseLoggingSetting(fresh);
        QVERIFY(verboseLoggingEnabled());
        settings.setBool(foundationsettings::kVerboseLogging.name, false);
        QVERIFY(verboseLoggingEnabled());
        fresh->remove(foundationsettings::kVerboseLogging.name);
        QVERIFY(!verboseLoggingEnabled());
        wiring::followVerboseLoggingSetting(app->defaultsShared());
    }
};

VANTORIX_TEST(LoggingWiringTest)
#include "tst_LoggingWiring.moc"
