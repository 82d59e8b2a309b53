#include "support/TestRunner.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

namespace testsupport {

std::vector<Entry> &registry()
{
    static std::vector<Entry> entries;
    return entries;
}

namespace {

QTemporaryDir *g_sandbox = nullptr;

void prepareSandbox()
{
    g_sandbox = new QTemporaryDir(QDir::tempPath() + "/vantorix-test-XXXXXX");
    const QString root = g_sandbox->path();
    const std::pair<const char *, const char *> dirs[] = {{"XDG_DATA_HOME", "data"},
                                                          {"XDG_STATE_HOME", "state"},
                                                          {"XDG_CACHE_HOME", "cache"},
                                                          {"XDG_CONFIG_HOME", "config"}};
    for (const auto &[var, sub] : dirs) {
        QDir(root).mkpath(sub);
        qputenv(var, QFile::encodeName(root + "/" + sub));
    }
}

int runAll(int argc, char **argv)
{
    // Split "ClassA ClassB -- -v2" into a class filter and QtTest's own arguments.
    QStringList filter;
    std::vector<char *> qtArgs{argv[0]};
    bool passThrough = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (passThrough || arg.startsWith('-')) {
            if (arg == "--" && !passThrough) {
                passThrough = true;
                continue;
            }
            qtArgs.push_back(argv[i]);
            passThrough = true;
        } else {
            filter << arg;
        }
    }
    int failed = 0;
    int ran = 0;
    for (const Entry &e : registry()) {
        if (!filter.isEmpty() && !filter.contains(QString::fromLatin1(e.name)))
            continue;
        std::unique_ptr<QObject> test(e.make());
        const int rc = QTest::qExec(test.get(), int(qtArgs.size()), qtArgs.data());
        failed += rc != 0 ? 1 : 0;
        ++ran;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no test class matched\n");
        return 2;
    }
    std::printf("%d test classes run, %d failed\n", ran, failed);
    return failed == 0 ? 0 : 1;
}

} // namespace

QString sandboxRoot()
{
    return g_sandbox ? g_sandbox->path() : QString();
}

int runCore(int argc, char **argv)
{
    prepareSandbox();
    QCoreApplication app(argc, argv);
    const int rc = runAll(argc, argv);
    delete g_sandbox;
    return rc;
}

int runGui(int argc, char **argv)
{
    prepareSandbox();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rc = runAll(argc, argv);
    delete g_sandbox;
    return rc;
}

} // namespace testsupport
