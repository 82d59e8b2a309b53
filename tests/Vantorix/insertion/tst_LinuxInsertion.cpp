#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "insertion/DictationPasteController.h"

#include "platform/Clock.h"
#include "platform/linux/LinuxAccessibility.h"
#include "platform/linux/LinuxFrontmostApplication.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/XTestKeySender.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

// The insertion controller on a real X server and accessibility bus, putting
// text into another process's Qt fields (run by the insertion_desktop entry).
class LinuxInsertionTest : public QObject {
    Q_OBJECT

    struct Desktop {
        SystemClock clock;
        QtScheduler scheduler;
        LinuxFrontmostApplication frontmost;
        LinuxAccessibility accessibility;
        XTestKeySender keys;
        QtPasteboard pasteboard;
        DictationPasteController controller{{accessibility, frontmost, keys, pasteboard, clock, scheduler,
                                             QCoreApplication::applicationPid()}};
        QStringList methods;

        bool ready() { return frontmost.isAvailable() && keys.isAvailable() && accessibility.waitForProbe(10000); }

        // Waits until the helper's focused field is the remembered target.
        bool rememberField(qint64 pid)
        {
            return QTest::qWaitFor(
                [&] {
                    controller.rememberFocusedField(200);
                    return controller.lastTarget() && controller.lastTarget()->pid == pid;
                },
                10000);
        }
        QString insert(const QString &text, std::optional<PasteTarget> target)
        {
            const qsizetype before = methods.size();
            controller.enqueue({text, std::move(target), false,
                                [this](const QString &m, const std::optional<QString> &) { methods << m; }});
            if (!QTest::qWaitFor([&] { return methods.size() > before; }, 10000))
                return QStringLiteral("(no answer)");
            return methods.last();
        }
    };

    static bool haveDesktop()
    {
        return !qEnvironmentVariableIsEmpty("DISPLAY") && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
    }

private Q_SLOTS:
    void insertsByAccessibility()
    {
        if (!haveDesktop())
            QSKIP("needs an X display and a session bus; the insertion_desktop entry runs this");
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QVERIFY(d.accessibility.isTrusted());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        // A character outside the basic plane: Qt counts UTF-16 units.
        const QString text = QString::fromUtf8("héllo 😀 world");
        QCOMPARE(d.insert(text, d.controller.lastTarget()), QStringLiteral("ax_selected_text"));
        QCOMPARE(helper.value("line"), text);
        QCOMPARE(d.insert(QStringLiteral(" again"), d.controller.lastTarget()), QStringLiteral("ax_selected_text"));
        QCOMPARE(helper.value("line"), text + QStringLiteral(" again"));
        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(clip->data(QString::fromLatin1(Pasteboard::typedTextMarker)), QByteArray("1"));
    }

    void browserFieldTakesThePasteKey()
    {
        if (!haveDesktop())
            QSKIP("needs an X display and a session bus; the insertion_desktop entry runs this");
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start(QStringLiteral("google-chrome")));
        Desktop d;
        QVERIFY(d.ready());
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QVERIFY(d.rememberField(helper.pid()));
        QVERIFY(d.controller.lastTarget()->prefersKeyboardInsertion);
        QCOMPARE(d.insert(QStringLiteral("pasted text"), d.controller.lastTarget()), QStringLiteral("cmd_v_focused"));
        QCOMPARE(helper.value("line"), QStringLiteral("pasted text"));
    }

    void passwordFieldEndsOnTheClipboardConcealed()
    {
        if (!haveDesktop())
            QSKIP("needs an X display and a session bus; the insertion_desktop entry runs this");
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        Desktop d;
        QVERIFY(d.ready());
        QCOMPARE(helper.command("focus password"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(d.frontmost.frontmost().value_or(RunningApplication{}).pid, helper.pid(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                d.controller.rememberFocusedField(200);
                return d.controller.isTextInputFocused();
            }(),
            10000);
        QVERIFY(!d.controller.lastTarget());
        QCOMPARE(d.insert(QStringLiteral("s3cret"), std::nullopt), QStringLiteral("clipboard_only"));
        QCOMPARE(helper.value("password"), QString());
        const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(clip->text(), QStringLiteral("s3cret"));
        QCOMPARE(clip->data(QString::fromLatin1(Pasteboard::concealedHint)), QByteArray("secret"));
    }
};

VANTORIX_TEST(LinuxInsertionTest)
#include "tst_LinuxInsertion.moc"
