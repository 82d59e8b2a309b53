// The tray icon's activations as the delegate sees them: every left press is
// a left click, also the second of two quick ones, which the XEmbed icon
// reports as a double click in place of its own press.

#include "shell/views/TrayStatusItem.h"

#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

using Reasons = QList<QSystemTrayIcon::ActivationReason>;

class TrayStatusItemTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activationsBecomeClicks_data()
    {
        QTest::addColumn<Reasons>("reasons");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        using R = QSystemTrayIcon;
        QTest::newRow("left click") << Reasons{R::Trigger} << 1 << 0;
        QTest::newRow("two quick left clicks") << Reasons{R::Trigger, R::DoubleClick} << 2 << 0;
        QTest::newRow("left, then right") << Reasons{R::Trigger, R::Context} << 1 << 1;
        QTest::newRow("middle click") << Reasons{R::MiddleClick} << 0 << 0;
        QTest::newRow("unknown") << Reasons{R::Unknown} << 0 << 0;
    }
    void activationsBecomeClicks()
    {
        QFETCH(Reasons, reasons);
        QFETCH(int, left);
        QFETCH(int, right);
        TrayStatusItem item;
        QSignalSpy lefts(&item, &TrayStatusItem::leftClicked);
        QSignalSpy rights(&item, &TrayStatusItem::rightClicked);
        for (QSystemTrayIcon::ActivationReason reason : reasons)
            item.activate(reason);
        QCOMPARE(lefts.count(), left);
        QCOMPARE(rights.count(), right);
    }
};

VANTORIX_TEST(TrayStatusItemTest)
#include "tst_TrayStatusItem.moc"
