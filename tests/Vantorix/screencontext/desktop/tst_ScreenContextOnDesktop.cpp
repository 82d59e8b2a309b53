// Screen context on a private desktop (Xvfb, openbox, the accessibility bus):
// the field helper as the other application, with a title, a label, a field
// holding selected text and a password field. Its record holds the title and
// the texts and never the password; the selected text is read; a window of
// this process that gives no text through its tree is read by recognition.

#include "screencontext/HoverElementQuery.h"
#include "screencontext/ScreenContextManager.h"

#include "platform/Clock.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/TesseractRecognizer.h"
#include "platform/desktop/linux/XcbScreenCapture.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QThread>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

namespace {
const testsupport::DesktopNeeds kCaptureNeeds{
    .display = true, .sessionBus = true, .xcb = true, .runBy = "the CTest entry under scripts/with-desktop"};

// A window that paints its text and exposes nothing of it to the accessibility bus.
class PaintedWindow : public QWidget {
public:
    PaintedWindow()
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(900, 300);
        move(300, 500);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(48);
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("PAINTED TEXT HERE"));
    }
};

struct DesktopCaptureRig {
    LinuxAccessibility accessibility;
    LinuxFrontmostApplication applications;
    XcbScreenCapture capture;
    TesseractRecognizer recognizer;
    QtScheduler scheduler;
    QThreadPool steps;
    std::unique_ptr<ScreenContextManager> manager;

    DesktopCaptureRig()
    {
        steps.setMaxThreadCount(1);
        ScreenContextManager::Services s;
        s.accessibility = &accessibility;
        s.capture = &capture;
        s.recognizer = &recognizer;
        s.applications = &applications;
        s.scheduler = &scheduler;
        s.runOffThread = [this](std::function<void()> step) { steps.start(std::move(step)); };
        manager = std::make_unique<ScreenContextManager>(s);
    }
    ~DesktopCaptureRig()
    {
        manager.reset();
        steps.waitForDone();
    }
    bool capture_()
    {
        manager->captureContext(false);
        return QTest::qWaitFor([this] { return !manager->isCapturing(); }, 60000);
    }
    std::optional<WindowContext> recordTitled(const QString &title) const
    {
        for (const WindowContext &c : manager->windowContexts())
            if (c.windowTitle.contains(title))
                return c;
        return std::nullopt;
    }
};
} // namespace

class ScreenContextOnDesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void otherApplicationReadThroughItsTree()
    {
        VANTORIX_SKIP_UNLESS(kCaptureNeeds);
        DesktopCaptureRig rig;
        QVERIFY(rig.accessibility.waitForProbe(10000));
        QVERIFY(rig.accessibility.isTrusted());
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("set line Buy%20milk"), QByteArray("ok"));
        QCOMPARE(helper.command("set password hunter2"), QByteArray("ok"));
        QCOMPARE(helper.command("focus line"), QByteArray("ok"));
        QCOMPARE(helper.command("select line"), QByteArray("ok"));

        QVERIFY(rig.capture_());
        const auto record = rig.recordTitled(QStringLiteral("Field helper"));
        QVERIFY2(record, qPrintable(rig.manager->capturedContext()));
        QVERIFY2(record->text.contains(QStringLiteral("Shopping list")), qPrintable(record->text));
        QVERIFY2(record->text.contains(QStringLiteral("Buy milk")), qPrintable(record->text));
        QVERIFY2(!rig.manager->capturedContext().contains(QStringLiteral("hunter2")),
                 qPrintable(rig.manager->capturedContext()));
        QVERIFY(rig.manager->showDebugWindow());

        QTRY_VERIFY_WITH_TIMEOUT(rig.applications.frontmost() && rig.applications.frontmost()->pid == helper.pid(),
                                 testsupport::kSettleMs);
        rig.manager->captureSelectedText();
        QTRY_COMPARE_WITH_TIMEOUT(rig.manager->capturedContext(), QStringLiteral("Buy milk"), testsupport::kSettleMs);
    }

    // The hover inspector's query at the label's centre names the label.
    void queryAtTheLabelNamesIt()
    {
        VANTORIX_SKIP_UNLESS(kCaptureNeeds);
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        const qint64 pid = helper.pid();
        std::optional<QRectF> labelFrame;
        std::optional<HoveredElementInfo> hovered;
        QThreadPool reader; // the tree is read away from the GUI thread
        reader.start([&] {
            const QDeadlineTimer deadline(testsupport::kSettleMs);
            while (!labelFrame && !deadline.hasExpired()) {
                accessibility.readTree([&](AccessibleTree &tree) {
                    std::function<void(const NodeRef &, int)> find = [&](const NodeRef &node, int depth) {
                        if (labelFrame || depth > 8)
                            return;
                        if (tree.text(node, QStringLiteral("AXTitle")) == QStringLiteral("Shopping list"))
                            labelFrame = tree.frame(node);
                        for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
                            find(child, depth + 1);
                    };
                    for (const NodeRef &window : tree.windows(pid).value_or(QList<NodeRef>()))
                        find(window, 0);
                    if (labelFrame)
                        hovered = hoverquery::inspectElement(tree, pid, labelFrame->center());
                });
                if (!labelFrame)
                    QThread::msleep(50);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(reader.waitForDone(0), testsupport::kSettleMs + 5000);
        QVERIFY(labelFrame);
        QVERIFY(hovered);
        QCOMPARE(hovered->title, std::optional<QString>(QStringLiteral("Shopping list")));
        QCOMPARE(hovered->role, QStringLiteral("AXStaticText"));
        QCOMPARE(hovered->windowTitle, std::optional<QString>(QStringLiteral("Field helper")));
    }

    // Read ahead or not, a field's whole text is read (not only a selection)
    // and a password field's never.
    void fieldTextIsReadPasswordsNot()
    {
        VANTORIX_SKIP_UNLESS(kCaptureNeeds);
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("set line Buy%20milk"), QByteArray("ok"));
        QCOMPARE(helper.command("set password hunter2"), QByteArray("ok"));
        const qint64 pid = helper.pid();
        QStringList values, aheadValues;
        QThreadPool reader;
        reader.start([&] {
            const QDeadlineTimer deadline(testsupport::kSettleMs);
            while (!values.contains(QStringLiteral("Buy milk")) && !deadline.hasExpired()) {
                values.clear();
                aheadValues.clear();
                for (const bool ahead : {false, true})
                    accessibility.readTree([&](AccessibleTree &tree) {
                        std::function<void(const NodeRef &, int)> collect = [&](const NodeRef &node, int depth) {
                            if (const std::optional<QString> v = tree.text(node, QStringLiteral("AXValue")))
                                (ahead ? aheadValues : values) << *v;
                            for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
                                if (depth < 8)
                                    collect(child, depth + 1);
                        };
                        for (const NodeRef &window : tree.windows(pid).value_or(QList<NodeRef>())) {
                            if (ahead)
                                tree.prefetch({window}, {QStringLiteral("AXValue"), QStringLiteral("AXChildren")}, 8);
                            collect(window, 0);
                        }
                    });
                if (!values.contains(QStringLiteral("Buy milk")))
                    QThread::msleep(50);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(reader.waitForDone(0), testsupport::kSettleMs + 5000);
        QVERIFY2(values.contains(QStringLiteral("Buy milk")), qPrintable(values.join(QLatin1Char('|'))));
        QCOMPARE(aheadValues, values);
        QVERIFY2(!values.join(QLatin1Char('|')).contains(QStringLiteral("hunter2")),
                 qPrintable(values.join(QLatin1Char('|'))));
    }

    void untitledPaintedWindowTakesRecognition()
    {
        VANTORIX_SKIP_UNLESS(kCaptureNeeds);
        DesktopCaptureRig rig;
        PaintedWindow painted;
        painted.show();
        QVERIFY(QTest::qWaitForWindowExposed(&painted));
        QVERIFY(rig.capture_());
        bool found = false;
        for (const WindowContext &c : rig.manager->windowContexts())
            found = found || c.text.contains(QStringLiteral("PAINTED TEXT"));
        QVERIFY2(found, qPrintable(rig.manager->capturedContext()));
    }
};

VANTORIX_TEST(ScreenContextOnDesktopTest)
#include "tst_ScreenContextOnDesktop.moc"
