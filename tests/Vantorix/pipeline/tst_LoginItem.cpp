#include "support/TestRunner.h"

#include "pipeline/LoginItem.h"

#include <QFile>
#include <QTest>

class LoginItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void autostartEntryLifecycle()
    {
        QVERIFY(XdgAutostartLoginItem::entryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
        XdgAutostartLoginItem item("/opt/My Apps/vantorix");
        QCOMPARE(item.status(), LoginItemService::Status::NotRegistered);
        QVERIFY(item.registerItem());
        QCOMPARE(item.status(), LoginItemService::Status::Enabled);
        QFile file(XdgAutostartLoginItem::entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains("Exec=\"/opt/My Apps/vantorix\"\n"));
        file.close();

        QVERIFY(file.open(QIODevice::Append));
        file.write("Hidden=true\n");
        file.close();
        QCOMPARE(item.status(), LoginItemService::Status::NotRegistered);

        QVERIFY(item.unregisterItem());
        QVERIFY(!QFile::exists(XdgAutostartLoginItem::entryPath()));
        QVERIFY(item.unregisterItem()); // nothing left to remove
    }

    // The entry starts the run the user made: its arguments follow the
    // program, each quoted.
    void entryCarriesTheRunsArguments()
    {
        XdgAutostartLoginItem item;
        item.setCommand("/home/dee/vantorix/build/Vantorix/app/vantorix",
                        {"--local-server", "http://localhost:18101", "--local-web", "http://localhost:18100"});
        QVERIFY(item.registerItem());
        QFile file(XdgAutostartLoginItem::entryPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains("Exec=\"/home/dee/vantorix/build/Vantorix/app/vantorix\" \"--local-server\" "
                                         "\"http://localhost:18101\" \"--local-web\" \"http://localhost:18100\"\n"),
                 "the entry's command is not the run's");
        QVERIFY(item.unregisterItem());
    }

    void execQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/vantorix"
                               << "\"/usr/bin/vantorix\"";
        QTest::newRow("shell characters") << "/a/$HOME`x`\"q\""
                                          << "\"/a/\\\\$HOME\\\\`x\\\\`\\\\\"q\\\\\"\"";
        QTest::newRow("percent") << "/a/100%"
                                 << "\"/a/100%%\"";
    }
    void execQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(XdgAutostartLoginItem::execValue(program), exec);
    }
};

VANTORIX_TEST(LoginItemTest)
#include "tst_LoginItem.moc"
