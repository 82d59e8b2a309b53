// A window dragged by its content: the window manager is handed a move (or a
// resize at a frameless window's edge) only once the pointer has moved by the
// drag distance with the button held. A plain click hands nothing over: a
// window manager that starts a move grabs the pointer and the keyboard, and
// one started by a click whose release it never sees keeps every key.

#include "floatingbar/views/WindowDragArea.h"

#include "support/TestRunner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

// Records what would go to the window manager; `managerMoves` false is a
// desktop without one.
class RecordingDragArea : public WindowDragArea {
public:
    using WindowDragArea::WindowDragArea;
    QList<Qt::Edges> handedOver;
    bool managerMoves = true;

protected:
    bool startSystemDrag(Qt::Edges edges) override
    {
        handedOver << edges;
        return managerMoves;
    }
};

// A frameless, resizable window whose whole content is plain (it takes no
// clicks of its own).
struct Window {
    QWidget *content = new QWidget;
    RecordingDragArea area{content, false};

    Window()
    {
        area.setWindowFlag(Qt::FramelessWindowHint);
        area.setMinimumSize(100, 100);
        area.resize(300, 200);
        area.move(100, 100);
        area.show();
    }

    // A mouse event as the content receives it, passed up as QApplication does.
    void send(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), QPointF(content->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(content, &event);
    }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void moveTo(QPoint at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
};

} // namespace

class WindowDragAreaTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theWindowManagerGetsOnlyARealDrag_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("movedBy");
        QTest::addColumn<int>("handedOver");
        QTest::addColumn<int>("edges");
        const int far = QApplication::startDragDistance() + 2;
        QTest::newRow("click") << QPoint(150, 100) << QPoint() << 0 << 0;
        QTest::newRow("a shaking hand") << QPoint(150, 100) << QPoint(1, 1) << 0 << 0;
        QTest::newRow("drag moves") << QPoint(150, 100) << QPoint(far, 0) << 1 << 0;
        QTest::newRow("click at the edge") << QPoint(298, 100) << QPoint() << 0 << 0;
        QTest::newRow("drag at the edge resizes")
            << QPoint(298, 100) << QPoint(far, 0) << 1 << int(Qt::RightEdge);
    }
    void theWindowManagerGetsOnlyARealDrag()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, movedBy);
        QFETCH(int, handedOver);
        QFETCH(int, edges);
        Window w;
        w.press(pressAt);
        if (!movedBy.isNull()) {
            w.moveTo(pressAt + movedBy);
            w.moveTo(pressAt + movedBy * 2); // once is enough
        }
        w.release(pressAt + movedBy * 2);
        QCOMPARE(w.area.handedOver.size(), handedOver);
        if (handedOver)
            QCOMPARE(int(w.area.handedOver.first()), edges);
        // The window manager moves the window; nothing here does.
        QCOMPARE(w.area.pos(), QPoint(100, 100));

        // A move after the release is hover, not a drag.
        w.area.handedOver.clear();
        w.moveTo(pressAt + QPoint(60, 40));
        QVERIFY(w.area.handedOver.isEmpty());
    }

    void withoutAWindowManagerTheWindowFollowsThePointer()
    {
        Window w;
        w.area.managerMoves = false;
        const QPoint press(150, 100);
        w.press(press);
        w.moveTo(press + QPoint(3, 0)); // within the drag distance: stays
        QCOMPARE(w.area.pos(), QPoint(100, 100));
        const QPoint by(QApplication::startDragDistance() + 20, 15);
        w.moveTo(press + by);
        QCOMPARE(w.area.handedOver.size(), 1);
        QCOMPARE(w.area.pos(), QPoint(100, 100) + by);
        w.release(press + by);
    }
};

VANTORIX_TEST(WindowDragAreaTest)
#include "tst_WindowDragArea.moc"
