// The shortcut editor's application picker from the keyboard: in its search
// field, Down and Up move the mark through the applications found (past
// none), Return picks the marked one, and with nothing marked the first.

#include "shortcuts/views/ShortcutAppPicker.h"

#include "support/TestRunner.h"

#include "platform/memory/MemorySystemControl.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>

class ShortcutAppPickerKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void returnAndArrowsPick_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("picked");
        QTest::newRow("Return alone: the first") << QString() << QList<int>{} << QStringLiteral("Calculator");
        QTest::newRow("Down marks the first, Down again the next")
            << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down} << QStringLiteral("Calendar");
        QTest::newRow("past the end stays on the last")
            << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}
            << QStringLiteral("Text Editor");
        QTest::newRow("down then up") << QString() << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                      << QStringLiteral("Calculator");
        QTest::newRow("a search, then Return")
            << QStringLiteral("edit") << QList<int>{} << QStringLiteral("Text Editor");
    }
    void returnAndArrowsPick()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, picked);
        MemorySystemControl system;
        for (const QString &name : {QStringLiteral("Calculator"), QStringLiteral("Calendar"), QStringLiteral("Files"),
                                    QStringLiteral("Text Editor")})
            system.installed << DesktopEntryApplication{name,
                                                        QStringLiteral("/usr/share/applications/")
                                                            + name.toLower().remove(QLatin1Char(' '))
                                                            + QStringLiteral(".desktop")};
        ShortcutAppPicker picker(system, QString(), QString(), [] { return QString(); });
        picker.show();
        QSignalSpy chosen(&picker, &ShortcutAppPicker::chosen);
        picker.openPopup();
        auto *list = picker.popup()->findChild<QListWidget *>();
        auto *search = picker.popup()->findChild<QLineEdit *>();
        QVERIFY(list && search);
        QVERIFY2(QTest::qWaitFor([&] { return list->count() == 4 && (list->item(0)->flags() & Qt::ItemIsEnabled); }),
                 "the installed applications never showed");
        if (!typed.isEmpty()) {
            QTest::keyClicks(search, typed);
            QVERIFY(QTest::qWaitFor([&] { return list->count() == 1; }));
        }
        for (int key : keys)
            QTest::keyClick(search, Qt::Key(key));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<DesktopEntryApplication>().name, picked);
        QVERIFY(!picker.isOpen());
    }
};

VANTORIX_TEST(ShortcutAppPickerKeysTest)
#include "tst_ShortcutAppPickerKeys.moc"
