// The voice shortcuts page's widgets over a service in memory, in a window
// with a sidebar button before the page: an answer that arrives while the
// user types (the actions catalogue, the list) rebuilds the list, and the
// keyboard focus stays on the control the user was in, with its text cursor
// and an open picker's search; keys typed next go there, never to a button
// elsewhere in the window.

#include "Vantorix/shortcuts/FakeShortcutsClient.h"

#include "shortcuts/ShortcutTitles.h"
#include "shortcuts/ShortcutsPageModel.h"
#include "shortcuts/views/ShortcutRow.h"
#include "shortcuts/views/ShortcutActionPicker.h"
#include "shortcuts/views/ShortcutAppPicker.h"
#include "shortcuts/views/ShortcutRow.h"
#include "shortcuts/views/ShortcutsPage.h"
#include "support/TestRunner.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemorySystemControl.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

QCoro::Task<QList<VoiceCommand>> pageRigSharedList(FakeShortcutsClient *client)
{
    QList<VoiceCommand> copy = client->stored;
    co_return copy;
}

// The catalogue's answer once the gate fires.
QCoro::Task<QList<ActionCatalogEntry>> pageRigCatalogue(std::shared_ptr<QTimer> gate)
{
    co_await qCoro(gate.get(), &QTimer::timeout);
    ActionCatalogEntry web;
    web.id = QStringLiteral("open_web_page");
    web.name = QStringLiteral("Open Web Page");
    ActionCatalogEntry app;
    app.id = QStringLiteral("open_app");
    app.name = QStringLiteral("Open App");
    co_return QList<ActionCatalogEntry>{web, app};
}

struct PageRig {
    FakeShortcutsClient client;
    UserDefaults defaults;
    ManualClock clock;
    MemorySystemControl system;
    VoiceShortcutList store{[this] { return pageRigSharedList(&client); }, clock};
    ShortcutsPageModel model{{client, store, defaults, clock, [] { return false; }, [] {}, {}}};
    std::shared_ptr<QTimer> catalogueGate = std::make_shared<QTimer>();
    // The file dialog of "Browse…" (empty: cancelled).
    std::function<QString()> chooseFile;
    QWidget window;
    QPushButton *settings = nullptr;
    ShortcutsPage *page = nullptr;

    PageRig()
    {
        catalogueGate->setSingleShot(true);
        store.setCatalogFetch([gate = catalogueGate] { return pageRigCatalogue(gate); });
        model.setLocale(QLocale(QStringLiteral("en_US")));
        auto *row = new QHBoxLayout(&window);
        // Before the page in the window's focus chain, as the sidebar's rows are.
        settings = new QPushButton(QStringLiteral("Settings"), &window);
        row->addWidget(settings);
        page = new ShortcutsPage(model, {system, [this] { return chooseFile ? chooseFile() : QString(); }}, &window);
        row->addWidget(page, 1);
        window.resize(1000, 700);
    }
    // Shown with both answers held: they arrive when the test says.
    bool show()
    {
        client.holdNext(QStringLiteral("GET /vantorix/commands"));
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowExposed(&window);
    }
    template<typename T = QWidget>
    T *control(const QString &name) const
    {
        for (T *w : window.findChildren<T *>())
            if (w->accessibleName() == name && w->isVisible())
                return w;
        return nullptr;
    }
    QPushButton *button(const QString &name) const { return control<QPushButton>(name); }
    // Keys where the window sends them: to its focused control.
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *target = window.focusWidget() ? window.focusWidget() : &window;
            QTest::keyClick(target, c.toLatin1());
        }
    }
    void arrive(const QString &what)
    {
        if (what == QLatin1String("catalogue"))
            catalogueGate->start(0);
        else
            client.release(QStringLiteral("GET /vantorix/commands"));
    }
};

} // namespace

class ShortcutsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row's title in its two styles: the quoted phrase in the primary
    // colour, " → " and the summary in the secondary one; a disabled
    // shortcut's phrase in the secondary colour too.
    void titleRunsInTheirTwoStyles_data()
    {
        QTest::addColumn<bool>("dimmed");
        QTest::newRow("on") << false;
        QTest::newRow("turned off") << true;
    }
    void titleRunsInTheirTwoStyles()
    {
        QFETCH(bool, dimmed);
        const ShortcutTitle title = shortcuttitles::styledTitle({QStringLiteral("\u201Cmmmmmmmm\u201D")},
                                                                QStringLiteral("Mmmmmmmm Mmmmmmmm"), dimmed);
        ShortcutRow row({QStringLiteral("bolt"), title, std::nullopt, false, false});
        row.resize(600, 44);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QLabel *label = nullptr;
        for (QLabel *l : row.findChildren<QLabel *>())
            if (l->accessibleName() == title.plainText())
                label = l;
        QVERIFY(label);
        const QImage drawn = label->grab().toImage();
        const QColor background = drawn.pixelColor(drawn.width() - 1, 0);
        // The ink's columns, and the darkest ink at the start and at the end of the line.
        int first = -1, last = -1;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (drawn.pixelColor(x, y) != background) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        QVERIFY(first >= 0 && last > first);
        const auto darkest = [&](int from, int to) {
            int v = 255;
            for (int x = from; x <= to; ++x)
                for (int y = 0; y < drawn.height(); ++y)
                    v = std::min(v, qGray(drawn.pixel(x, y)));
            return v;
        };
        const int span = last - first;
        const int phrase = darkest(first, first + span / 4);
        const int summary = darkest(last - span / 4, last);
        if (dimmed)
            QVERIFY2(std::abs(phrase - summary) < 30, qPrintable(QStringLiteral("%1 %2").arg(phrase).arg(summary)));
        else
            QVERIFY2(summary - phrase > 50, qPrintable(QStringLiteral("%1 %2").arg(phrase).arg(summary)));
    }

    void anAnswerWhileTypingLeavesTheFocusInTheField_data()
    {
        QTest::addColumn<QString>("step"); // the step's action before the field is used
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("arrives");
        QTest::newRow("the phrase, the catalogue arrives") << QString() << "Phrase"
                                                           << "catalogue";
        QTest::newRow("the phrase, the list arrives") << QString() << "Phrase"
                                                      << "list";
        QTest::newRow("a web address, the list arrives") << "open_web_page"
                                                         << "Web address"
                                                         << "list";
    }
    void anAnswerWhileTypingLeavesTheFocusInTheField()
    {
        QFETCH(QString, step);
        QFETCH(QString, field);
        QFETCH(QString, arrives);
        PageRig rig;
        QVERIFY(rig.show());
        QSignalSpy settingsPressed(rig.settings, &QPushButton::clicked);
        if (!step.isEmpty()) {
            rig.arrive(QStringLiteral("catalogue")); // a step's action is picked from it
            QTRY_VERIFY(!rig.model.actionsCatalog().isEmpty());
        }
        QVERIFY(rig.button(QStringLiteral("New shortcut")));
        rig.button(QStringLiteral("New shortcut"))->click();
        if (!step.isEmpty())
            rig.model.setStepAction(step, 0);
        // The page puts the focus in the new form's phrase first.
        QTRY_VERIFY(rig.control<QLineEdit>(field));
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Phrase")));
        rig.control<QLineEdit>(field)->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(field));
        rig.type(QStringLiteral("open calc"));
        rig.control<QLineEdit>(field)->setCursorPosition(4);

        QLineEdit *before = rig.control<QLineEdit>(field);
        rig.arrive(arrives);
        QTRY_VERIFY(rig.control<QLineEdit>(field) != before); // the list was made again
        QLineEdit *now = rig.control<QLineEdit>(field);
        QVERIFY(now);
        QCOMPARE(rig.window.focusWidget(), now);
        QCOMPARE(now->cursorPosition(), 4);
        rig.type(QStringLiteral(" me"));
        rig.control<QLineEdit>(field)->end(false);
        rig.type(QStringLiteral("ulator"));
        QCOMPARE(rig.control<QLineEdit>(field)->text(), QStringLiteral("open me calculator"));
        QCOMPARE(settingsPressed.count(), 0);
    }

    // An open action picker stays open through a rebuild, its search and
    // the focus in it kept.
    void anOpenPickerStaysOpenWithItsSearch()
    {
        PageRig rig;
        QVERIFY(rig.show());
        rig.arrive(QStringLiteral("catalogue"));
        QTRY_VERIFY(!rig.model.actionsCatalog().isEmpty());
        rig.button(QStringLiteral("New shortcut"))->click();
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Phrase")));
        rig.button(QString::fromUtf8("Choose an action…"))->click();
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Search actions")));
        rig.type(QStringLiteral("web"));

        ShortcutActionPicker *before = rig.window.findChild<ShortcutActionPicker *>();
        rig.arrive(QStringLiteral("list"));
        QTRY_VERIFY(rig.window.findChild<ShortcutActionPicker *>() != before);
        QLineEdit *search = rig.control<QLineEdit>(QStringLiteral("Search actions"));
        QVERIFY2(search, "the picker was closed by the rebuild");
        QCOMPARE(search->text(), QStringLiteral("web"));
        QCOMPARE(rig.window.focusWidget(), search);
    }

    // The action list from the keyboard, in its search field: the arrow keys
    // move through the actions, Return chooses one, Esc closes the list and
    // only the list: the form and its typed phrase stay.
    void actionListAnswersTheKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("chosen"); // empty: none
        const int down = Qt::Key_Down, up = Qt::Key_Up, enter = Qt::Key_Return;
        QTest::newRow("first") << QString() << QList<int>{enter} << "open_web_page";
        QTest::newRow("down to the second") << QString() << QList<int>{down, enter} << "open_app";
        QTest::newRow("down past the last") << QString() << QList<int>{down, down, down, enter} << "open_app";
        QTest::newRow("down and up") << QString() << QList<int>{down, up, int(Qt::Key_Enter)} << "open_web_page";
        QTest::newRow("searched") << "app" << QList<int>{enter} << "open_app";
        QTest::newRow("Esc") << QString() << QList<int>{down, int(Qt::Key_Escape)} << QString();
    }
    void actionListAnswersTheKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, keys);
        QFETCH(QString, chosen);
        PageRig rig;
        QVERIFY(rig.show());
        rig.arrive(QStringLiteral("catalogue"));
        QTRY_VERIFY(!rig.model.actionsCatalog().isEmpty());
        rig.button(QStringLiteral("New shortcut"))->click();
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Phrase")));
        rig.type(QStringLiteral("open notes"));
        rig.button(QString::fromUtf8("Choose an action…"))->click();
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Search actions")));
        auto *picker = rig.window.findChild<ShortcutActionPicker *>();
        QVERIFY(picker && picker->isOpen());
        rig.type(typed);
        for (int key : keys)
            QTest::keyClick(rig.window.focusWidget(), Qt::Key(key));
        QTRY_VERIFY(!rig.window.findChild<ShortcutActionPicker *>()
                    || !rig.window.findChild<ShortcutActionPicker *>()->isOpen());
        QCOMPARE(rig.model.stepAction(0), chosen);
        QVERIFY(rig.model.isFormOpen());
        QCOMPARE(rig.model.formTrigger(), QStringLiteral("open notes"));
        QTRY_VERIFY(rig.control<QLineEdit>(QStringLiteral("Phrase")));
        QCOMPARE(rig.control<QLineEdit>(QStringLiteral("Phrase"))->text(), QStringLiteral("open notes"));
    }

    // A long phrase is cut with "…" in its row: the row keeps the page's
    // width and the list never scrolls sideways; the tooltip has it whole.
    void aLongPhraseStaysInItsRow()
    {
        PageRig rig;
        VoiceCommand command;
        command.id = QStringLiteral("c1");
        command.triggerPhrase = QStringLiteral("please open the quarterly financial planning spreadsheet for the "
                                               "northern regional sales office and all of its departments");
        command.matchMode = QStringLiteral("exact");
        command.actionType = QStringLiteral("open_web_page");
        command.actionConfig = {{QStringLiteral("url"), QStringLiteral("https://example.org")}};
        rig.client.stored = {command};
        QVERIFY(rig.show());
        rig.arrive(QStringLiteral("catalogue"));
        rig.arrive(QStringLiteral("list"));
        ShortcutRow *row = nullptr;
        QTRY_VERIFY([&] {
            for (ShortcutRow *r : rig.page->findChildren<ShortcutRow *>())
                if (r->titleLabel()->accessibleName().contains(QStringLiteral("quarterly")))
                    row = r;
            return row && row->isVisible();
        }());
        QCoreApplication::processEvents();
        auto *scroll = rig.page->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(row->mapTo(rig.page, QPoint(row->width(), 0)).x() <= rig.page->width(),
                 qPrintable(QStringLiteral("row %1 px wide in a %2 px page").arg(row->width()).arg(rig.page->width())));
        QLabel *title = row->titleLabel();
        QVERIFY(title->geometry().right() < row->width());
        QVERIFY2(title->text().contains(QStringLiteral("…")), qPrintable(title->text()));
        QVERIFY(title->toolTip().contains(QStringLiteral("northern regional sales office")));
    }

    // The cut title: whole runs while they fit with room for "…", the first
    // run that does not, cut with it; a title that fits is left whole.
    void titleRunsAreCutWithAnEllipsis_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("whole");
        QTest::newRow("room for all") << 2000 << true;
        QTest::newRow("cut in the second run") << 0 << false; // width: the first run and a little
        QTest::newRow("no room at all") << -1 << false;
    }
    void titleRunsAreCutWithAnEllipsis()
    {
        QFETCH(int, width);
        QFETCH(bool, whole);
        ShortcutTitle title;
        title.runs = {{QStringLiteral("\u201Cplease open the spreadsheet\u201D"), 13, true, false},
                      {QStringLiteral(" \u2192 Open Web Page with a long address"), 11, false, true}};
        QFont font;
        QFont first = font;
        first.setPointSizeF(13);
        first.setWeight(QFont::Medium);
        const int firstWidth = int(QFontMetricsF(first).horizontalAdvance(title.runs.first().text));
        const int room = width == 0 ? firstWidth + 40 : std::max(width, 1);
        const ShortcutTitle cut = ShortcutRow::elidedTitle(title, font, room);
        if (whole) {
            QCOMPARE(cut.runs, title.runs);
            return;
        }
        QVERIFY(!cut.runs.isEmpty());
        QVERIFY(cut.runs.last().text.endsWith(QStringLiteral("…")));
        double drawn = 0;
        for (const ShortcutTitle::Run &run : cut.runs) {
            QFont f = font;
            f.setPointSizeF(run.pointSize);
            f.setWeight(run.medium ? QFont::Medium : QFont::Normal);
            drawn += QFontMetricsF(f).horizontalAdvance(run.text);
        }
        if (width == 0) {
            QCOMPARE(cut.runs.size(), 2);
            QCOMPARE(cut.runs.first(), title.runs.first());
            QVERIFY(drawn <= room);
        } else {
            QCOMPARE(cut.runs.size(), 1);
            QCOMPARE(cut.runs.first().text, QStringLiteral("…"));
        }
    }

    // "Browse…" turns the dialog's own event loop: an answer that arrives
    // meanwhile waits for the dialog to close, and the file chosen in it
    // reaches the step (the picker is not made anew under the dialog).
    void anAnswerDuringTheFileDialogKeepsTheChosenApp()
    {
        PageRig rig;
        rig.system.installed = {DesktopEntryApplication{
            QStringLiteral("Calculator"), QStringLiteral("/apps/calc.desktop"), {}, QStringLiteral("calc.desktop")}};
        QVERIFY(rig.show());
        rig.arrive(QStringLiteral("catalogue"));
        QTRY_VERIFY(!rig.model.actionsCatalog().isEmpty());
        rig.button(QStringLiteral("New shortcut"))->click();
        rig.model.setStepAction(QStringLiteral("open_app"), 0);
        QTRY_VERIFY(rig.window.findChild<ShortcutAppPicker *>());
        bool answered = false;
        rig.chooseFile = [&] {
            rig.arrive(QStringLiteral("list"));
            answered = QTest::qWaitFor([&] { return !rig.model.isLoading(); }, 5000);
            QCoreApplication::processEvents(); // the rebuild it asks for, had it not waited
            return QStringLiteral("/apps/calc.desktop");
        };
        rig.window.findChild<ShortcutAppPicker *>()->browse();
        QVERIFY(answered);
        QCOMPARE(rig.model.formActions().value(0).actionConfig.value(QStringLiteral("app_path")),
                 QStringLiteral("/apps/calc.desktop"));
        QTRY_VERIFY(rig.button(QStringLiteral("Calculator")));
    }

    // A control that is gone after the rebuild (Escape closed the form)
    // leaves the focus in the page: a Space then presses nothing.
    void aClosedFormLeavesTheKeysInThePage()
    {
        PageRig rig;
        QVERIFY(rig.show());
        QSignalSpy settingsPressed(rig.settings, &QPushButton::clicked);
        rig.button(QStringLiteral("New shortcut"))->click();
        QTRY_VERIFY(rig.control<QLineEdit>(QStringLiteral("Phrase")));
        rig.control<QLineEdit>(QStringLiteral("Phrase"))->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(rig.window.focusWidget(), rig.control<QLineEdit>(QStringLiteral("Phrase")));
        QTest::keyClick(rig.window.focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!rig.control<QLineEdit>(QStringLiteral("Phrase")));
        QVERIFY(rig.window.focusWidget());
        QVERIFY2(rig.page->isAncestorOf(rig.window.focusWidget()),
                 qPrintable(rig.window.focusWidget()->metaObject()->className()));
        rig.type(QStringLiteral(" "));
        QCOMPARE(settingsPressed.count(), 0);
    }
};

VANTORIX_TEST(ShortcutsPageTest)
#include "tst_ShortcutsPage.moc"
