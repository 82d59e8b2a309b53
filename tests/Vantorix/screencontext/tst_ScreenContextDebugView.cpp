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

#include <QAbstractButton>
#include <QComboBox>
#include <QLayout>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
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
    // Every control of the panel inside it, none over the text area, and
    // each footer button at least as wide as its text needs.
    QString layoutFault() const
    {
        view->layout()->activate();
        const QRect panel = view->rect();
        const QRect text(view->textArea()->mapTo(view.get(), QPoint(0, 0)), view->textArea()->size());
        if (!panel.contains(text))
            return QStringLiteral("the text area leaves the panel");
        const QList<QAbstractButton *> footer{view->refreshButton(), view->fullPageButton(), view->selectedButton(),
                                              view->clearButton(),   view->expandButton(),   view->copyButton()};
        for (QAbstractButton *b : footer) {
            const QRect r(b->mapTo(view.get(), QPoint(0, 0)), b->size());
            if (!panel.contains(r))
                return b->text() + QStringLiteral(" leaves the panel");
            if (r.intersects(text))
                return b->text() + QStringLiteral(" covers the text area");
            if (b->width() < b->sizeHint().width())
                return b->text() + QStringLiteral(" is cut: %1 of %2").arg(b->width()).arg(b->sizeHint().width());
        }
        return {};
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
        QCOMPARE(rig.view->windowTitle(), QStringLiteral("Screen Context"));
        QCOMPARE(rig.view->textArea()->placeholderText(), QStringLiteral("No context captured yet"));
        QVERIFY(!rig.view->clearButton()->isEnabled());
        QVERIFY(!rig.view->copyButton()->isEnabled());
        QVERIFY(rig.view->appMenu()->isHidden());
        QVERIFY(rig.view->clearSearchButton()->isHidden());
        QVERIFY(rig.view->width() >= 500);
        QVERIFY(rig.view->height() >= 300);
    }

    // The panel grows to what its controls need, whatever the desktop's
    // font: the buttons never cover the text nor are cut.
    void controlsStayWhole_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("expanded");
        QTest::newRow("12 px") << 12 << false;
        QTest::newRow("15 px") << 15 << false;
        QTest::newRow("20 px") << 20 << false;
        QTest::newRow("20 px, expanded") << 20 << true;
    }
    void controlsStayWhole()
    {
        QFETCH(int, pixels);
        QFETCH(bool, expanded);
        DebugViewRig rig;
        QFont font = rig.view->font();
        font.setPixelSize(pixels);
        rig.view->setFont(font);
        rig.view->setExpanded(expanded);
        rig.captureApps({QStringLiteral("Notes"), QStringLiteral("Mail")});
        const QString fault = rig.layoutFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(rig.view->textArea()->height(), expanded ? 400 : 200);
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

    // Esc closes the window as its close button does, wherever its focus is.
    void escapeCloses()
    {
        DebugViewRig rig;
        rig.manager->setShowDebugWindow(true);
        rig.view->show();
        QApplication::setActiveWindow(rig.view.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.view.get()));
        QWidget *focus = rig.view->focusWidget() ? rig.view->focusWidget() : rig.view.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!rig.manager->showDebugWindow());
    }

    void expandAndClose()
    {
        DebugViewRig rig;
        rig.manager->setShowDebugWindow(true);
        const QSize collapsed = rig.view->size();
        rig.view->expandButton()->click();
        QCOMPARE(rig.view->size(), collapsed + QSize(0, 200));
        QCOMPARE(rig.view->textArea()->height(), 400);
        QCOMPARE(rig.layoutFault(), QString());
        rig.view->expandButton()->click();
        QCOMPARE(rig.view->size(), collapsed);
        QCOMPARE(rig.view->textArea()->height(), 200);
        rig.view->closeButton()->click();
        QVERIFY(!rig.manager->showDebugWindow());
    }

    void rendersToPng()
    {
        DebugViewRig rig;
        rig.captureApps({QStringLiteral("Notes"), QStringLiteral("Mail")});
        const QImage image = rig.view->grab().toImage();
        QCOMPARE(image.size() / image.devicePixelRatio(), rig.view->size());
        QVERIFY(image.save(QDir(QCoreApplication::applicationDirPath()).filePath("screen_context_debug.png")));
    }
};

VANTORIX_TEST(ScreenContextDebugViewTest)
#include "tst_ScreenContextDebugView.moc"
