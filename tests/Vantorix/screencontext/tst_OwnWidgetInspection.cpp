// The hover inspector over this program's own windows: the widget under the
// point, named as a screen reader names it (its text, its role in the bus's
// words, its class), a password field without its text, and the inspector's
// own panel left alone so that the element it shows stays.

#include "screencontext/HoverInspectorManager.h"
#include "screencontext/views/HoverInspectorInfoView.h"
#include "screencontext/views/OwnWidgetInspection.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryPasteboard.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The centre of a widget in the window system's coordinates.
QPointF centreOf(const QWidget *w)
{
    return QPointF(w->mapToGlobal(w->rect().center())) * w->devicePixelRatioF();
}

} // namespace

class OwnWidgetInspectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void namesTheWidgetUnderThePoint()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Notes"));
        auto *column = new QVBoxLayout(&window);
        auto *label = new QLabel(QStringLiteral("Shopping list"), &window);
        auto *password = new QLineEdit(&window);
        password->setEchoMode(QLineEdit::Password);
        password->setText(QStringLiteral("hunter2"));
        password->setObjectName(QStringLiteral("secret"));
        auto *save = new QPushButton(QStringLiteral("Save"), &window);
        column->addWidget(label);
        column->addWidget(password);
        column->addWidget(save);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const quintptr id = quintptr(window.winId());

        const auto labelInfo = ownwidget::inspect(id, centreOf(label));
        QVERIFY(labelInfo);
        QCOMPARE(labelInfo->role, QStringLiteral("AXStaticText"));
        // The desktop's elements have no subrole: the class is an attribute, not one.
        QVERIFY(!labelInfo->subrole);
        QCOMPARE(labelInfo->title, std::optional<QString>(QStringLiteral("Shopping list")));
        QCOMPARE(labelInfo->windowTitle, std::optional<QString>(QStringLiteral("Notes")));
        // Its frame where the screen shows it.
        QVERIFY(labelInfo->axFrame.contains(centreOf(label)));
        QVERIFY(labelInfo->allAttributes.contains({QStringLiteral("Class"), QStringLiteral("QLabel")}));

        const auto buttonInfo = ownwidget::inspect(id, centreOf(save));
        QVERIFY(buttonInfo);
        QCOMPARE(buttonInfo->role, QStringLiteral("AXButton"));
        QCOMPARE(buttonInfo->title, std::optional<QString>(QStringLiteral("Save")));
        QVERIFY(buttonInfo->actions.contains(QStringLiteral("Press")));

        const auto secret = ownwidget::inspect(id, centreOf(password));
        QVERIFY(secret);
        QCOMPARE(secret->role, QStringLiteral("AXSecureTextField"));
        QCOMPARE(secret->identifier, std::optional<QString>(QStringLiteral("secret")));
        QVERIFY(!secret->value);
        for (const auto &[name, value] : secret->allAttributes)
            QVERIFY2(!value.contains(QStringLiteral("hunter2")), qPrintable(name));

        // A window that is not this program's.
        QVERIFY(!ownwidget::inspect(id + 12345, centreOf(label)));
    }

    void leavesTheInspectorsOwnPanelAlone()
    {
        ManualClock clock;
        MemoryWindowSurfaces windows;
        HoverInspectorManager::Services s;
        s.windows = &windows;
        s.clock = &clock;
        s.scheduler = &clock;
        HoverInspectorManager manager(s);
        SimulatedDesktop desktop;
        MemoryPasteboard pasteboard{desktop};
        HoverInspectorInfoView panel(manager, pasteboard);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(!ownwidget::inspect(quintptr(panel.winId()), QPointF(panel.mapToGlobal(QPoint(20, 20)))));
    }
};

VANTORIX_TEST(OwnWidgetInspectionTest)

#include "tst_OwnWidgetInspection.moc"
