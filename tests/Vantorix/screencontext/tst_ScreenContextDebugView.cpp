// The screen context debug panel offscreen over a manager on a desktop in
// memory: the empty state, the application menu's order and "All Apps",
// search with its clear button, Clear, Copy, the expanded height, the close
// button, and a render to PNG.

#include "screencontext/ScreenContextManager.h"
#include "screencontext/views/ScreenContextDebugView.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/MemoryScreenCapture.h"
#include "platform/desktop/memory/MemoryTextRecognizer.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
struct DebugViewRig {
    ManualClock clock;
    SimulatedDesktop desktop;
    MemoryAccessibility accessibility{desktop};
    MemoryScreenCapture capture;
    MemoryTextRecognizer recognizer;
    std::unique_ptr<ScreenContextManager> manager;
    QStringList copied;
    std::unique_ptr<ScreenContextDebugView> view;

    DebugViewRig()
    {
        ScreenContextManager::Services s;
        s.accessibility = &accessibility;
        s.capture = &capture;
        s.recognizer = &recognizer;
        s.applications = &desktop.applications();
        s.scheduler = &clock;
        manager = std::make_unique<ScreenContextManager>(s);
        view = std::make_unique<ScreenContextDebugView>(*manager, [this](const QString &t) { copied << t; });
    }
    // Three applications on screen, each read through its tree.
    void captureApps(const QStringList &names)
    {
        qint64 pid = 500;
        for (const QString &name : names) {
            desktop.applications().launch(RunningApplication{++pid, name, name.toLower(), {}, 0});
            desktop.tree().addWindow(pid, {{QStringLiteral("AXValue"), QStringLiteral("text of ") + name}});
            capture.content.windows.append(ShareableWindow{quintptr(pid), pid, name, name, QRectF(0, 0, 300, 300)});
        }
        manager->captureContext(false);
        QTRY_VERIFY(!manager->isCapturing());
    }
    QStringList menuItems() const
    {
        QStringList items;
        for (int i = 0; i < view->appMenu()->count(); ++i)
            items << view->appMenu()->itemText(i);
        return items;
    }
};
} // namespace

class ScreenContextDebugViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyState()
    {
        DebugViewRig rig;
        QCOMPARE(rig.view->windowTitle(), QStringLiteral("Screen Context Debug"));
        QCOMPARE(rig.view->textArea()->placeholderText(), QStringLiteral("No context captured yet"));
        QVERIFY(!rig.view->clearButton()->isEnabled());
        QVERIFY(!rig.view->copyButton()->isEnabled());
        QVERIFY(rig.view->appMenu()->isHidden());
        QVERIFY(rig.view->clearSearchButton()->isHidden());
        QCOMPARE(rig.view->size(), QSize(500, 300));
    }

    void appMenuOrderAndAllApps()
    {
        DebugViewRig rig;
        rig.captureApps({QStringLiteral("Safari"), QStringLiteral("notes"), QStringLiteral("Notes")});
        QCOMPARE(rig.menuItems(), (QStringList{"All Apps", "Notes", "Safari", "notes"}));
        QVERIFY(!rig.view->appMenu()->isHidden());
        rig.view->appMenu()->setCurrentIndex(2);
        Q_EMIT rig.view->appMenu()->activated(2);
        QCOMPARE(rig.manager->selectedAppFilter(), std::optional<QString>(QStringLiteral("Safari")));
        QCOMPARE(rig.view->textArea()->toPlainText(), QStringLiteral("[Safari] Safari\ntext of Safari"));
        rig.view->appMenu()->setCurrentIndex(0);
        Q_EMIT rig.view->appMenu()->activated(0);
        QCOMPARE(rig.manager->selectedAppFilter(), std::nullopt);
    }

    void searchClearAndCopy()
    {
        DebugViewRig rig;
        rig.captureApps({QStringLiteral("Notes"), QStringLiteral("Mail")});
        QTest::keyClicks(rig.view->searchField(), QStringLiteral("MAIL"));
        QCOMPARE(rig.view->textArea()->toPlainText(), QStringLiteral("[Mail] Mail\ntext of Mail"));
        QVERIFY(!rig.view->clearSearchButton()->isHidden());
        rig.view->clearSearchButton()->click();
        QVERIFY(rig.view->searchField()->text().isEmpty());
        QVERIFY(rig.view->clearSearchButton()->isHidden());
        QVERIFY(rig.view->textArea()->toPlainText().contains(QStringLiteral("[Notes]")));
        rig.view->copyButton()->click();
        QCOMPARE(rig.copied, QStringList{rig.manager->capturedContext()});
        QTest::keyClicks(rig.view->searchField(), QStringLiteral("zz"));
        rig.view->clearButton()->click();
        QVERIFY(rig.view->searchField()->text().isEmpty());
        QVERIFY(rig.view->appMenu()->isHidden());
        QVERIFY(!rig.view->copyButton()->isEnabled());
    }

    void expandAndClose()
    {
        DebugViewRig rig;
        rig.manager->setShowDebugWindow(true);
        rig.view->expandButton()->click();
        QCOMPARE(rig.view->size(), QSize(500, 500));
        QCOMPARE(rig.view->textArea()->height(), 400);
        rig.view->expandButton()->click();
        QCOMPARE(rig.view->size(), QSize(500, 300));
        QCOMPARE(rig.view->textArea()->height(), 200);
        rig.view->closeButton()->click();
        QVERIFY(!rig.manager->showDebugWindow());
    }

    void rendersToPng()
    {
        DebugViewRig rig;
        rig.captureApps({QStringLiteral("Notes"), QStringLiteral("Mail")});
        const QImage image = rig.view->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(500, 300));
        QVERIFY(image.save(QDir(QCoreApplication::applicationDirPath()).filePath("screen_context_debug.png")));
    }
};

VANTORIX_TEST(ScreenContextDebugViewTest)
#include "tst_ScreenContextDebugView.moc"
