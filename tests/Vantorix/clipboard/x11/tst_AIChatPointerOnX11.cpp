// The click layer of the Ask-AI answer on a real X server: the window under
// the pointer and its process, and a click that reaches the button there.

#include "platform/desktop/linux/XTestPointerClicks.h"

#include "support/DesktopNeeds.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTest>

namespace {
const testsupport::DesktopNeeds kPointerNeeds{.display = true, .xcb = true, .runBy = "CTest under Xvfb"};
}

class AIChatPointerOnX11Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clicksTheWindowUnderThePointer()
    {
        VANTORIX_SKIP_UNLESS(kPointerNeeds);
        XTestPointerClicks clicks;
        QVERIFY(clicks.isAvailable());
        QPushButton button(QStringLiteral("Here"));
        button.setGeometry(200, 200, 240, 120);
        int clicked = 0;
        connect(&button, &QPushButton::clicked, this, [&clicked] { ++clicked; });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        QCursor::setPos(button.mapToGlobal(button.rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.underPointer() && clicks.underPointer()->window == button.winId(),
                                 testsupport::kSettleMs);
        QCOMPARE(clicks.underPointer()->pid, QCoreApplication::applicationPid());
        QCOMPARE(clicks.underPointer()->position, button.mapToGlobal(button.rect().center()));
        QVERIFY(clicks.clickLeft());
        QTRY_COMPARE_WITH_TIMEOUT(clicked, 1, testsupport::kSettleMs);

        // Over the bare desktop: no window, no process.
        QCursor::setPos(QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(clicks.underPointer() && clicks.underPointer()->window == 0, testsupport::kSettleMs);
        QCOMPARE(clicks.underPointer()->pid, 0);
    }
};

VANTORIX_TEST(AIChatPointerOnX11Test)
#include "tst_AIChatPointerOnX11.moc"
