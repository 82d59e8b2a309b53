// The clipboard feature's widgets offscreen: the history panel over its
// model (keys through the search box, the empty state, the clear button),
// the preview window's size and place, the floating window's Escape, and the
// settings section's rows.

#include "CoordinatorRig.h"

#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/ClipboardSettingsText.h"
#include "clipboard/PanelPlacement.h"
#include "clipboard/PreviewGeometry.h"
#include "clipboard/RowHover.h"
#include "clipboard/views/BouncingGlyph.h"
#include "clipboard/views/ClipboardPanelView.h"
#include "support/CutTexts.h"
#include "clipboard/views/ClipboardPanelWindowsHost.h"
#include "clipboard/views/ClipboardSettingsSection.h"
#include "clipboard/views/FloatingPanelWindow.h"
#include "clipboard/views/KeyHintsView.h"
#include "clipboard/views/MediaBarView.h"
#include "clipboard/views/PreviewWindow.h"
#include "clipboard/views/SearchFieldView.h"
#include "hotkeys/HotkeyRecorder.h"
#include "settings/AppIconLookup.h"
#include "settings/components/views/AppNameIcon.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemorySystemControl.h"

#include "support/TestRunner.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace coordinatorrig;

namespace {
struct ViewRig {
    Rig rig;
    QStringList actions;
    std::unique_ptr<ClipboardPanelModel> panel;
    std::unique_ptr<ClipboardPanelView> view;
    explicit ViewRig(const QStringList &texts, const QString &version = QStringLiteral("2.1"))
    {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            rig.copy(*it);
        ClipboardPanelModel::Actions a;
        a.paste = [this] { actions << QStringLiteral("paste ") + rig.desktop.clipboardText().value_or(QString()); };
        a.hide = [this] { actions << QStringLiteral("hide"); };
        panel = std::make_unique<ClipboardPanelModel>(*rig.manager, rig.clock, a);
        panel->appear();
        view = std::make_unique<ClipboardPanelView>(*panel, rig.clock, version);
        view->show();
    }
    void save(const QString &name)
    {
        // The renders stay in the test's build folder, beside the other views' renders.
        const QString folder = qEnvironmentVariable("VANTORIX_RENDER_DIR",
                                                    QDir::currentPath() + QStringLiteral("/clipboard-renders"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(view->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};
} // namespace

class ClipboardViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Keys typed into the search box reach the model first: arrows move the
    // selection, Ctrl and a digit paste, other keys filter.
    void panelTakesKeysThroughTheSearchBox()
    {
        ViewRig v({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
        QLineEdit *field = v.view->searchField()->field();
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        QCOMPARE(QApplication::focusWidget(), field); // the caret is in the box without a click
        QCOMPARE(v.view->list()->model()->rowCount(), 3);
        v.save(QStringLiteral("clipboard-panel"));
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(v.panel->selectedIndex(), 1);
        QTest::keyClicks(field, QStringLiteral("bet"));
        QCOMPARE(v.panel->searchText(), QStringLiteral("bet"));
        QCOMPARE(v.view->list()->model()->rowCount(), 1);
        QVERIFY(v.view->searchField()->isClearButtonShown());
        QTest::keyClick(field, Qt::Key_Up); // back inside the one-row list
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(v.actions, QStringList{"paste beta"});
        v.actions.clear();
        QTest::keyClick(field, Qt::Key_1, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(v.actions, QStringList{"paste beta"});
    }

    // Scrolling under a resting pointer starts the rest anew: the info line
    // and the preview of the row that was there go.
    void scrollingRestartsTheRest()
    {
        QStringList texts;
        for (int i = 1; i <= 40; ++i)
            texts << QStringLiteral("entry %1").arg(i);
        ViewRig v(texts);
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        QSignalSpy dismissed(v.panel.get(), &ClipboardPanelModel::previewDismissed);
        v.panel->hover().enter(2);
        v.rig.clock.advance(RowHover::kRestMs);
        QCOMPARE(v.panel->hover().restedRow(), 2);
        QScrollBar *bar = v.view->list()->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        bar->setValue(200);
        QCOMPARE(v.panel->hover().restedRow(), -1);
        QCOMPARE(dismissed.count(), 1);
    }

    // Moving the selection glides the list (0.15 s) until the row is in the
    // middle; the list does not jump there.
    void theListGlidesToTheSelection()
    {
        QStringList texts;
        for (int i = 1; i <= 40; ++i)
            texts << QStringLiteral("entry %1").arg(i);
        ViewRig v(texts);
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        QScrollBar *bar = v.view->list()->verticalScrollBar();
        QCOMPARE(bar->value(), 0);
        QLineEdit *field = v.view->searchField()->field();
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(v.panel->selectedIndex(), 20);
        QVERIFY(bar->value() < 200); // on its way, not there
        QListView *list = v.view->list();
        const auto centred = [&] {
            const QRect row = list->visualRect(v.panel->index(20));
            return std::abs(row.center().y() - list->viewport()->height() / 2) <= 1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(centred(), 2000);
        // Back to the top: the first row cannot be centred, the list stops at its start.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(v.panel->selectedIndex(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 0, 2000);
    }

    // A drag on the panel's background moves its window; one that starts
    // on a row does not.
    void draggingThePanelByItsBackground()
    {
        ViewRig v({QStringLiteral("alpha"), QStringLiteral("beta")});
        ClipboardPanelView *content = v.view.release();
        FloatingPanelWindow window(content, nullptr, FloatingPanelWindow::Options{});
        window.present(QRect(100, 100, 420, 480), 0);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto drag = [&](QWidget *target, QPoint at, QPoint by) {
            const QPointF global = target->mapToGlobal(QPointF(at));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(target, &press);
            for (int step = 1; step <= 4; ++step) {
                const QPointF moved = QPointF(at) + QPointF(by) * step / 4.0;
                QMouseEvent move(QEvent::MouseMove, moved, global + QPointF(by) * step / 4.0, Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &move);
            }
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), global + QPointF(by), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(target, &release);
        };
        // The footer's empty stretch, between the hints and the version.
        drag(content, QPoint(300, content->height() - 12), QPoint(40, -30));
        QCOMPARE(window.pos(), QPoint(140, 70));
        QCOMPARE(window.cursor().shape(), Qt::ArrowCursor); // the hand only while dragging
        QWidget *rows = content->list()->viewport();
        drag(rows, QPoint(20, 10), QPoint(40, 40));
        QCOMPARE(window.pos(), QPoint(140, 70));
    }

    // The empty states and the clear button.
    // The panel's texts are drawn whole: its rows, its footer (hints,
    // version, Clear), with items and with a search that finds none.
    void everyTextWhole_data()
    {
        QTest::addColumn<QString>("search");
        QTest::newRow("items") << QString();
        QTest::newRow("nothing found") << QStringLiteral("zz");
    }
    void everyTextWhole()
    {
        QFETCH(QString, search);
        // The program's own version ("0.1.0"), at the panel's own size.
        ViewRig v(
            {QStringLiteral("alpha"), QStringLiteral("a longer copied line of text that the row cuts at its end")},
            QStringLiteral("0.1.0"));
        QVERIFY(QTest::qWaitForWindowExposed(v.view.get()));
        QCOMPARE(v.view->size(), panelplacement::kHistoryPanelSize.toSize());
        if (!search.isEmpty())
            QTest::keyClicks(v.view->searchField()->field(), search);
        const QStringList cut = testsupport::cutTexts(v.view.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void emptyStatesAndClearing()
    {
        ViewRig v({QStringLiteral("alpha")});
        QVERIFY(!v.view->showsEmptyState());
        QVERIFY(!v.view->searchField()->isClearButtonShown());
        QTest::keyClicks(v.view->searchField()->field(), QStringLiteral("zz"));
        QVERIFY(v.view->showsEmptyState());
        QCOMPARE(v.view->emptyTitle(), QStringLiteral("No matching items"));
        QCOMPARE(v.view->emptyHint(), QStringLiteral("Try a different search term"));
        QCOMPARE(v.view->emptySymbol()->glyph(), panelglyph::Glyph::Search);
        QVERIFY(v.view->emptySymbol()->isBouncing()); // once, as it comes into view
        QTRY_VERIFY(v.view->emptySymbol()->lift() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!v.view->emptySymbol()->isBouncing(), 2000);
        QCOMPARE(v.view->emptySymbol()->lift(), 0.0);
        v.view->searchField()->clear();
        QCOMPARE(v.rig.manager->searchQuery(), QString());
        QVERIFY(!v.view->searchField()->isClearButtonShown());
        QVERIFY(!v.view->showsEmptyState());
        v.view->clearButton()->click();
        QVERIFY(v.view->showsEmptyState());
        QCOMPARE(v.view->emptyTitle(), QStringLiteral("No clipboard history"));
        QCOMPARE(v.view->emptySymbol()->glyph(), panelglyph::Glyph::Clipboard);
        QVERIFY(v.view->emptySymbol()->isBouncing()); // another symbol, another bounce
        QVERIFY(v.view->footerText().endsWith(QStringLiteral("Ctrl+1-0 Quick paste v2.1")));
        // The key hints get their whole width beside the version and the buttons.
        const auto *hints = v.view->findChild<KeyHintsView *>();
        QVERIFY(hints);
        QVERIFY2(hints->width() >= hints->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(hints->width()).arg(hints->sizeHint().width())));
        v.save(QStringLiteral("clipboard-panel-empty"));
    }

    // The preview beside the panel: the size of its rules, one window at a
    // time, none for a short line.
    void previewWindowBesideThePanel()
    {
        Rig rig;
        PreviewWindow preview(rig.screens, nullptr);
        const ClipboardItem longText = ClipboardItem::text(QStringLiteral("line\n").repeated(20), rig.clock.now());
        const QRectF panel(480, 300, 420, 480);
        preview.show(longText, panel);
        QPointer<QWidget> first = preview.window();
        QVERIFY(first);
        QCOMPARE(first->size(), QSize(380, 350));
        const QPointF origin = previewgeometry::origin(QSizeF(380, 350), panel, rig.screens.pointer(),
                                                       rig.screens.screens().first().visibleFrame);
        QCOMPARE(first->geometry(), rig.screens.space().toWindowSystem(QRectF(origin, QSizeF(380, 350))).toRect());
        preview.show(ClipboardItem::text(QStringLiteral("short"), rig.clock.now()), panel);
        QCOMPARE(preview.window(), first.data()); // left alone
        const ClipboardItem file = ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf")),
                                                       rig.clock.now());
        preview.show(file, panel);
        QVERIFY(preview.window() != first.data());
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(preview.window()->size(), QSize(320, 90));
        preview.hide();
        QVERIFY(!preview.window());
    }

    // A file's card leads its name with the orange document symbol.
    void previewFileCardShowsTheDocumentSymbol()
    {
        Rig rig;
        const ClipboardItem file = ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/report.pdf")),
                                                       rig.clock.now());
        std::unique_ptr<QWidget> card(PreviewWindow::makeCard(file));
        card->resize(320, 90);
        card->ensurePolished();
        if (card->layout())
            card->layout()->activate();
        QLabel *name = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>())
            if (label->text() == QStringLiteral("report.pdf"))
                name = label;
        QVERIFY(name);
        QImage shot(card->size(), QImage::Format_ARGB32);
        shot.fill(Qt::white);
        card->render(&shot);
        // Orange pixels before the name, on its line.
        int orange = 0;
        const QRect before(0, name->geometry().top() - 4, name->geometry().left(), name->geometry().height() + 8);
        for (int y = std::max(0, before.top()); y <= std::min(shot.height() - 1, before.bottom()); ++y)
            for (int x = before.left(); x < before.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                orange += c.red() > 220 && c.green() > 120 && c.green() < 180 && c.blue() < 60;
            }
        QVERIFY2(orange > 40, qPrintable(QStringLiteral("%1 orange pixels before the name").arg(orange)));
    }

    // The preview opens beside the history panel where the panel is now,
    // after the user has dragged it elsewhere.
    void thePreviewFollowsAMovedPanel()
    {
        Rig rig;
        ClipboardPanelWindowsHost host({rig.screens, nullptr, rig.clock});
        auto model = std::make_shared<ClipboardPanelModel>(*rig.manager, rig.clock, ClipboardPanelModel::Actions{});
        host.showHistory(model, QRectF(100, 300, 420, 480));
        FloatingPanelWindow *panel = host.window(ClipboardPanelWindows::Window::History);
        QVERIFY(panel);
        panel->move(300, panel->y());
        const ClipboardItem text = ClipboardItem::text(QStringLiteral("line\n").repeated(20), rig.clock.now());
        Q_EMIT model->previewWanted(text);
        QVERIFY(host.preview().window());
        QCOMPARE(host.preview().window()->x(), 300 + 420 + 6);
        host.close(ClipboardPanelWindows::Window::History);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // before the rig's clock goes
    }

    // The media bar in its window as wide as the screen: the bar and its
    // tiles sit in the window's middle, and the window is cut to the bar there.
    void mediaBarTilesAreCentred()
    {
        Rig rig;
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = false; // cut to the bar
        ClipboardPanelWindowsHost host({rig.screens, &surfaces, rig.clock});
        QList<ClipboardItem> history;
        for (int i = 0; i < 3; ++i)
            history << ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/c%1.pdf").arg(i)), rig.clock.now());
        auto *bar = new MediaBarView({[history] { return history; }, {}, {}}, 1440);
        host.showMediaBar(bar, QRectF(10, 20, 1420, MediaBarView::kHeight));
        FloatingPanelWindow *window = host.window(ClipboardPanelWindows::Window::MediaBar);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->width(), 1420);
        QCOMPARE(bar->geometry(), window->rect()); // the view fills its window
        const QRect body = bar->barRect();
        QCOMPARE(body.width(), 2 * 16 + 3 * MediaBarView::kSlotWidth + 2 * MediaBarView::kSpacing);
        QVERIFY2(std::abs(body.center().x() - window->width() / 2) <= 1, qPrintable(QString::number(body.x())));
        QCOMPARE(bar->slotRect(0).left() - body.left(), body.right() - bar->slotRect(2).right());
        const QRect outline = surfaces.boundingRegions.value(window->winId()).boundingRect();
        const qreal ratio = window->devicePixelRatioF();
        QCOMPARE(outline.left(), int(body.left() * ratio));
        QVERIFY(std::abs(outline.right() - int((body.right() + 1) * ratio)) <= 1);
        host.close(ClipboardPanelWindows::Window::MediaBar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The media bar's window is cut (or blurred, with a compositor) to the
    // bar itself, not the empty space above and below it that a desktop
    // without a compositor would paint black.
    void mediaBarWindowFollowsTheBar_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositor: blurred") << true;
        QTest::newRow("no compositor: cut") << false;
    }
    void mediaBarWindowFollowsTheBar()
    {
        QFETCH(bool, compositing);
        Rig rig;
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = compositing;
        ClipboardPanelWindowsHost host({rig.screens, &surfaces, rig.clock});
        QList<ClipboardItem> history;
        for (int i = 0; i < 3; ++i)
            history << ClipboardItem::file(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1.pdf").arg(i)), rig.clock.now());
        int dragsOut = 0;
        auto *bar = new MediaBarView({[history] { return history; },
                                      {},
                                      [&dragsOut](const ClipboardItem &) {
                                          ++dragsOut;
                                          return true;
                                      }},
                                     1440);
        const QRect body = bar->barRect();
        QVERIFY(body.top() > 0 && body.bottom() < MediaBarView::kHeight - 1);
        host.showMediaBar(bar, QRectF(400, 20, bar->width(), MediaBarView::kHeight));
        FloatingPanelWindow *window = host.window(ClipboardPanelWindows::Window::MediaBar);
        QVERIFY(window);
        const QRegion region = compositing ? surfaces.blurRegions.value(window->winId())
                                           : surfaces.boundingRegions.value(window->winId());
        const QRect outline = region.boundingRect();
        const qreal ratio = window->devicePixelRatioF();
        QCOMPARE(outline.top(), int(body.top() * ratio));
        QVERIFY(std::abs(outline.bottom() - int((body.bottom() + 1) * ratio)) <= 1);
        QVERIFY(!region.contains(QPoint(int(body.center().x() * ratio), 0)));

        // A drag beside the tiles moves the bar; one from a tile takes the
        // item out instead.
        const auto drag = [&](QPoint at) {
            const QPointF global = bar->mapToGlobal(QPointF(at));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(bar, &press);
            QWidget *grabber = bar; // the widget pressed gets the rest of the press
            const QPointF by(0, -40);
            QMouseEvent move(QEvent::MouseMove, grabber->mapFromGlobal(global + by), global + by, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grabber, &move);
            QMouseEvent release(QEvent::MouseButtonRelease, grabber->mapFromGlobal(global + by), global + by,
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grabber, &release);
        };
        const QPoint start = window->pos();
        drag(QPoint(bar->slotRect(0).right() + 6, bar->slotRect(0).center().y()));
        QCOMPARE(window->pos(), start + QPoint(0, -40));
        QCOMPARE(dragsOut, 0);
        drag(bar->slotRect(1).center());
        QCOMPARE(window->pos(), start + QPoint(0, -40));
        QCOMPARE(dragsOut, 1);
        host.close(ClipboardPanelWindows::Window::MediaBar);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An Escape the content leaves closes the panels; one it takes does not.
    void escapeNobodyTookClosesThePanels()
    {
        int closed = 0;
        auto *content = new QLineEdit;
        FloatingPanelWindow::Options options;
        options.escape = [&closed] { ++closed; };
        FloatingPanelWindow window(content, nullptr, options);
        window.present(QRect(10, 10, 400, 48), 0);
        content->setFocus();
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&window, &typed);
        QCOMPARE(content->text(), QStringLiteral("a"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &escape);
        QCOMPARE(closed, 1);
    }

    // The settings section: the rows follow and write AppSettings, the
    // Auto-Enter block shows its applications' usage only while on, the
    // cap's choices, and the panel buttons only while the history is on.
    // A damaged history file: it is kept aside, a new history starts, and
    // both places where the user looks for the history say so.
    void damagedHistoryIsSetAsideAndTold()
    {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.path() + "/ClipboardHistory"));
        const QString database = dir.path() + "/ClipboardHistory/shared-history.sqlite";
        QFile damaged(database);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        const QByteArray garbage = QByteArray("not a database, only bytes ").repeated(200);
        damaged.write(garbage);
        damaged.close();

        Rig rig(false, false, dir.path());
        ClipboardPanelModel panel(*rig.manager, rig.clock, {});
        ClipboardPanelView view(panel, rig.clock, QStringLiteral("2.1"));
        HotkeyRecorder recorder(rig.settings, rig.hotkeys);
        ClipboardSettingsSection section(rig.settings, *rig.manager, recorder, {});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Shared history cannot be opened"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The damaged history was set aside as"));
        rig.manager->open();
        QTRY_VERIFY(rig.manager->hasRead());
        QVERIFY(rig.manager->usesSharedStore());

        const QStringList aside =
            QDir(dir.path() + "/ClipboardHistory").entryList({"shared-history.sqlite.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.path() + "/ClipboardHistory/" + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), garbage);
        const QString told = ClipboardManager::damagedSetAside(aside.first());
        QVERIFY(told.contains(aside.first()));
        QCOMPARE(rig.manager->storageError(), told);
        QCOMPARE(view.storageNotice(), told);
        QCOMPARE(section.storageNotice(), told);

        // The new history keeps what is copied.
        rig.manager->add(ClipboardItem::text(QStringLiteral("after"), rig.clock.now()));
        rig.manager->waitForStore();
        QTRY_COMPARE(rig.manager->items().size(), 1);
    }

    void settingsSection()
    {
        Rig rig;
        HotkeyRecorder recorder(rig.settings, rig.hotkeys);
        for (int i = 0; i < 12; ++i)
            rig.manager->add(
                ClipboardItem::text(QStringLiteral("m%1").arg(i), rig.clock.now(), QStringLiteral("Slack")));
        rig.manager->add(ClipboardItem::text(QStringLiteral("t"), rig.clock.now(), QStringLiteral("Terminal")));
        rig.settings.setAutoSubmitForApp(true, QStringLiteral("Mail"));
        int shown = 0;
        ClipboardSettingsSection::Actions actions;
        actions.showHistoryPanel = [&shown] { ++shown; };
        ClipboardSettingsSection section(rig.settings, *rig.manager, recorder, actions);
        section.show();

        QVERIFY(!section.openPanelButton()->isEnabled());
        QVERIFY(!section.openAIButton()->isEnabled());
        QVERIFY(section.autoEnterTexts().isEmpty());
        section.row(QStringLiteral("Enable Clipboard History"))->switchButton()->click();
        QVERIFY(rig.settings.clipboardHistoryEnabled());
        QVERIFY(section.openPanelButton()->isEnabled());
        section.openPanelButton()->click();
        QCOMPARE(shown, 1);

        rig.settings.setAutoSubmitEnabled(true);
        QCOMPARE(section.row(QStringLiteral("Auto-Enter after dictation"))->isOn(), true);
        const QStringList texts = section.autoEnterTexts();
        QVERIFY2(texts.contains(QStringLiteral("12 clipboard items")), qPrintable(texts.join(" | ")));
        QVERIFY(texts.contains(QStringLiteral("1 clipboard item")));
        QVERIFY(texts.contains(QStringLiteral("No recent clipboard history"))); // Mail: enabled, nothing copied
        QVERIFY(!texts.contains(QStringLiteral("Sites")));
        QVERIFY(section.setApplicationEnabled(QStringLiteral("Slack"), true));
        QVERIFY(AppSettings::containsApp(QStringLiteral("slack"), rig.settings.autoSubmitAppNames()));
        rig.settings.setAutoSubmitForSiteOf(true, QStringLiteral("https://chat.example.org"));
        QVERIFY(section.autoEnterTexts().contains(QStringLiteral("Sites")));
        QVERIFY(section.autoEnterTexts().contains(QStringLiteral("chat.example.org")));

        QComboBox *cap = section.maxItemsPicker();
        QCOMPARE(cap->count(), 4);
        QCOMPARE(cap->itemText(0) + cap->itemText(1) + cap->itemText(2) + cap->itemText(3),
                 QStringLiteral("2550100200"));
        QCOMPARE(cap->currentText(), QStringLiteral("100"));
        cap->activated(3);
        QCOMPARE(rig.settings.maxHistoryItems(), qint64(200));
    }

    // Auto-Enter's applications show their own icons once the index of the
    // installed applications is built, the others and the sites their
    // name's initial; without a lookup the rows have no icons.
    void autoEnterShowsIcons()
    {
        QImage png(16, 16, QImage::Format_ARGB32);
        png.fill(Qt::magenta);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("slack.png"));
        QVERIFY(png.save(file));
        MemorySystemControl system;
        system.installed = {{QStringLiteral("Slack"), QStringLiteral("/x/slack.desktop"), file}};
        AppIconLookup lookup(system);

        Rig rig;
        HotkeyRecorder recorder(rig.settings, rig.hotkeys);
        rig.manager->add(ClipboardItem::text(QStringLiteral("m"), rig.clock.now(), QStringLiteral("Slack")));
        rig.manager->add(ClipboardItem::text(QStringLiteral("t"), rig.clock.now(), QStringLiteral("Zebra Notes")));
        rig.settings.setAutoSubmitEnabled(true);
        rig.settings.setAutoSubmitForSiteOf(true, QStringLiteral("https://chat.example.org/room"));
        ClipboardSettingsSection section(rig.settings, *rig.manager, recorder, {}, &lookup);
        section.show();
        QTRY_VERIFY(lookup.isIndexReady());
        QMap<QString, AppNameIcon *> icons;
        for (AppNameIcon *icon : section.findChildren<AppNameIcon *>(QStringLiteral("app-icon")))
            icons.insert(qobject_cast<SettingsRow *>(icon->parentWidget())->title(), icon);
        QCOMPARE(icons.keys(), (QStringList{"Slack", "Zebra Notes"}));
        QVERIFY(icons.value(QStringLiteral("Slack"))->showsApplicationIcon());
        QCOMPARE(icons.value(QStringLiteral("Slack"))->size(), QSize(28, 28));
        QVERIFY(!icons.value(QStringLiteral("Zebra Notes"))->showsApplicationIcon());
        const QList<AppNameIcon *> sites = section.findChildren<AppNameIcon *>(QStringLiteral("site-icon"));
        QCOMPARE(sites.size(), 1);
        QCOMPARE(sites.first()->size(), QSize(18, 18));
        QVERIFY(!sites.first()->showsApplicationIcon());
        const QImage slack = icons.value(QStringLiteral("Slack"))->grab().toImage();
        QCOMPARE(QColor(slack.pixel(14, 14)).rgb(), QColor(Qt::magenta).rgb());

        ClipboardSettingsSection plain(rig.settings, *rig.manager, recorder, {});
        QVERIFY(plain.findChildren<AppNameIcon *>().isEmpty());
        QVERIFY(plain.autoEnterTexts().contains(QStringLiteral("Zebra Notes")));
    }

    void usageTexts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << qint64(1) << "1 clipboard item";
        QTest::newRow("none") << qint64(0) << "No recent clipboard history";
        QTest::newRow("negative") << qint64(-3) << "No recent clipboard history";
        QTest::newRow("twelve") << qint64(12) << "12 clipboard items";
    }
    void usageTexts()
    {
        QFETCH(qint64, count);
        QTEST(clipboardsettingstext::usageText(count), "text");
    }
};

VANTORIX_TEST(ClipboardViewsTest)
#include "tst_ClipboardViews.moc"
