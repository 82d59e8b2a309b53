// Every page of the desktop window, as the program opens it from the sidebar,
// in each state the service can leave it in (nothing yet, everything, a
// failure, no answer): no text is cut while the window has room for it
// (testsupport::cutTexts). The same for the sheets and dialogs the window's
// own controls open in each of those states: every Settings pane, New AI
// Employee, the Coach sheet, History's delete confirmation and the
// clipboard panel. And the service's own texts stay plain text: a
// dictation or a coach tip that is markup is shown as the characters it is,
// never laid out, never reading the files its tags name.

#include "app/AccountWindows.h"
#include "chat/AIEmployee.h"
#include "app/ChatWiring.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chatviews/views/EmployeeRowButton.h"
#include "chatviews/views/NewEmployeeSheet.h"
#include "agent/core/AgentSettings.h"
#include "clipboard/core/ClipboardSettings.h"
#include "clipboard/views/ClipboardPanelView.h"
#include "settings/SettingsPane.h"
#include "settings/components/views/ComponentGlyphView.h"
#include "settings/core/SettingsPagesSettings.h"
#include "settings/pages/SettingsRequest.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/views/ElidedLabel.h"
#include "shell/AppDelegate.h"
#include "shell/FeatureRoles.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "home/views/HistoryRow.h"
#include "app/AppServices.h"
#include "app/ServiceWiring.h"
#include "app/TrayApplication.h"
#include "desktop/AppTab.h"
#include "desktop/DesktopNavigation.h"
#include "desktop/views/DesktopWindow.h"
#include "devservice/DevService.h"
#include "devservice/DevServiceState.h"
#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"
#include "meetings/core/MeetingsRequest.h"
#include "pipeline/ContentViewModel.h"
#include "shell/SingleInstance.h"
#include "foundation/VoiceCommand.h"

#include "SignedInTray.h"
#include "support/CutTexts.h"
#include "support/TestRunner.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QTest>

#include <memory>

namespace {

// What the page shows: its visible labels' and buttons' texts with their sizes.
QString pageFace(const QWidget *window)
{
    QString face;
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (w->isVisibleTo(window))
            if (const auto *label = qobject_cast<const QLabel *>(w))
                face += label->text() + QString::number(label->width()) + QLatin1Char('x')
                    + QString::number(label->height()) + QLatin1Char('|');
    return face;
}

// Waits until the page is still: no new request at the stand-in and the same
// face over four looks in a row. False when it keeps changing for 10 s.
bool settle(SignedInTray &app, const QWidget *window)
{
    QString face;
    qsizetype requests = -1;
    int still = 0;
    return QTest::qWaitFor(
        [&] {
            const QString now = pageFace(window);
            const qsizetype asked = app.service.state().requests().size();
            still = now == face && asked == requests ? still + 1 : 0;
            face = now;
            requests = asked;
            return still >= 4;
        },
        10000);
}

QJsonObject dictationRecord(const QString &id, const QString &text, const QString &app)
{
    const QString now = devservice::DevServiceState::timestamp();
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("result"), text},
                       {QStringLiteral("status"), QStringLiteral("completed")},
                       {QStringLiteral("created_at"), now},
                       {QStringLiteral("completed_at"), now},
                       {QStringLiteral("word_count"), int(text.split(QLatin1Char(' ')).size())},
                       {QStringLiteral("active_app"), app},
                       {QStringLiteral("platform"), QStringLiteral("linux")}};
}

enum class ServiceState { Empty, Full, Failing, Silent };

void fill(SignedInTray &app, ServiceState state)
{
    devservice::UserData &d = app.data();
    const QString stamp = devservice::DevServiceState::timestamp();
    switch (state) {
    case ServiceState::Empty:
        return;
    case ServiceState::Full: {
        const QStringList apps{QStringLiteral("Chromium"),
                               QStringLiteral("Text Editor"),
                               QStringLiteral("Terminal"),
                               QStringLiteral("Visual Studio Code - Insiders"),
                               QStringLiteral("Thunderbird Mail"),
                               QStringLiteral("LibreOffice Writer"),
                               QStringLiteral("Files"),
                               QStringLiteral("GNOME Calculator"),
                               QStringLiteral("Evolution")};
        for (int i = 0; i < 24; ++i)
            d.transcriptions << dictationRecord(
                QStringLiteral("t%1").arg(i),
                QStringLiteral("Please send the quarterly figures to the whole team before the meeting on Thursday "
                               "afternoon, and ask them to read the notes first (%1).")
                    .arg(i),
                apps.at(i % apps.size()));
        for (const QString &phrase : {QStringLiteral("open notes"), QStringLiteral("call the office")}) {
            VoiceCommand c;
            c.id = QStringLiteral("cmd-") + phrase.left(4);
            c.triggerPhrase = phrase;
            c.matchMode = QStringLiteral("exact");
            c.iconName = QStringLiteral("bolt");
            c.iconColor = QStringLiteral("#FF9500");
            c.isEnabled = true;
            c.actionType = QStringLiteral("open_web_page");
            c.actionConfig.insert(QStringLiteral("url"), QStringLiteral("https://example.com/notes"));
            d.commands << c.toJson();
        }
        for (const QString &name : {QStringLiteral("Weekly report"), QStringLiteral("Customer reply")})
            d.playbooks << QJsonObject{{QStringLiteral("id"), name.left(4).toLower()},
                                       {QStringLiteral("name"), name},
                                       {QStringLiteral("created_at"), stamp},
                                       {QStringLiteral("updated_at"), stamp}};
        return;
    }
    case ServiceState::Failing: {
        devservice::FailureRule rule;
        rule.path = QStringLiteral("/vantorix/*");
        rule.status = 500;
        rule.times = -1;
        app.service.state().addFailure(rule);
        return;
    }
    case ServiceState::Silent: {
        devservice::FailureRule rule;
        rule.path = QStringLiteral("/vantorix/*");
        rule.action = devservice::FailureAction::Stall;
        rule.times = -1;
        app.service.state().addFailure(rule);
        return;
    }
    }
}

// Every label of the window that shows `text` (or the start of it, elided).
QList<QLabel *> labelsShowing(const QWidget *window, const QString &text)
{
    QList<QLabel *> found;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        const QString shown = label->text();
        if (shown.isEmpty() || !label->isVisibleTo(window))
            continue;
        const QString head = QString(shown).remove(QChar(0x2026)).trimmed();
        if (shown.contains(text) || (head.size() >= 3 && text.startsWith(head)))
            found << label;
    }
    return found;
}

// The first shown top-level window of that type (a sheet, a dialog, a panel).
template<typename Window>
Window *shownWindow(const std::function<bool(Window *)> &matches = {})
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<Window *>(w); found && found->isVisible() && (!matches || matches(found)))
            return found;
    // A panel's content inside the window that shows it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            for (Window *inner : w->findChildren<Window *>())
                if (inner->isVisible() && (!matches || matches(inner)))
                    return inner;
    return nullptr;
}

// The window's first shown button that reads `text`.
QPushButton *buttonReading(const QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text && b->isVisibleTo(window))
            return b;
    return nullptr;
}

} // namespace

class PageTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // As main() names the program: its version shows in the clipboard panel's footer.
        QCoreApplication::setApplicationVersion(QStringLiteral(VANTORIX_VERSION));
    }

    void everyPageShowsItsTextsWhole_data()
    {
        QTest::addColumn<int>("state");
        QTest::newRow("nothing yet") << int(ServiceState::Empty);
        QTest::newRow("full") << int(ServiceState::Full);
        QTest::newRow("failing") << int(ServiceState::Failing);
        QTest::newRow("no answer") << int(ServiceState::Silent);
    }
    void everyPageShowsItsTextsWhole()
    {
        QFETCH(int, state);
        SignedInTray app;
        QVERIFY(app.prepare());
        fill(app, ServiceState(state));
        QVERIFY(app.start());
        DesktopWindow *window = app.window();
        QVERIFY2(window, "the desktop window never showed");
        QCOMPARE(window->size(), QSize(1280, 800));
        QStringList cut;
        for (AppTab tab : apptab::allCases()) {
            window->select(tab);
            if (!QTest::qWaitFor([&] { return window->model().selectedTab() == tab && window->currentPage(); }))
                continue; // a page a signed-in user cannot open here
            const QString page = apptab::title(tab);
            if (!settle(app, window))
                cut << page + QStringLiteral(": never stopped changing");
            for (const QString &finding : testsupport::cutTexts(window))
                cut << page + QStringLiteral(" page: ") + finding;
        }
        // The new meeting sheet, as the call detector opens it.
        app.pipeline().navigation->open(AppTab::Meetings, MeetingsRequest{QStringLiteral("Zoom")});
        if (settle(app, window))
            for (const QString &finding : testsupport::cutTexts(window))
                cut << QStringLiteral("Meetings page, new meeting sheet: ") + finding;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void everySheetAndDialogShowsItsTextsWhole_data() { everyPageShowsItsTextsWhole_data(); }
    void everySheetAndDialogShowsItsTextsWhole()
    {
        QFETCH(int, state);
        SignedInTray app;
        QVERIFY(app.prepare());
        fill(app, ServiceState(state));
        // The sidebar's Agents area, with its "New agent" row.
        settings::write(app.services.defaults(), settingspagessettings::kShowWorkspaceSwitcher, true);
        // Spoken answers' voice chosen before as one that cannot run here:
        // its row says so, and why, whole.
        if (ServiceState(state) == ServiceState::Full)
            settings::write(app.services.defaults(), agentsettings::kTTSEngine, QStringLiteral("kokoro"));
        // The clipboard's history, whose panel its key opens.
        settings::write(app.services.defaults(), clipboardsettings::kHistoryEnabled, true);
        QVERIFY(app.start());
        DesktopWindow *window = app.window();
        QVERIFY2(window, "the desktop window never showed");
        QStringList cut;
        const auto check = [&cut](const QString &what, const QWidget *shown) {
            for (const QString &finding : testsupport::cutTexts(shown))
                cut << what + QStringLiteral(": ") + finding;
        };

        // Settings, pane by pane, as the window's navigation opens them.
        for (SettingsPane pane : settingspane::all()) {
            app.pipeline().navigation->open(AppTab::Settings, SettingsRequest{pane});
            const QString what = QStringLiteral("Settings, ") + settingspane::title(pane);
            if (!QTest::qWaitFor([&] {
                    auto *page = qobject_cast<SettingsPage *>(window->currentPage());
                    return page && page->pane() == pane;
                })) {
                cut << what + QStringLiteral(": never opened");
                continue;
            }
            if (!settle(app, window))
                cut << what + QStringLiteral(": never stopped changing");
            check(what, window);
        }

        // New AI Employee, from the sidebar's "New agent" in the Agents area
        // (whose employee rows are checked too, a pinned one with its pin).
        QVERIFY(app.pipeline().chat);
        EmployeeChatStore &employees = *app.pipeline().chat->store;
        QList<AIEmployee> staff = employees.employees();
        QVERIFY(!staff.isEmpty());
        staff.first().isPinned = true;
        employees.setEmployees(staff);
        window->select(AppTab::AIEmployee);
        QPushButton *add = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (add = window->findChild<QPushButton *>("new-agent")) != nullptr; }),
                 "the sidebar has no New agent row");
        if (!settle(app, window))
            cut << QStringLiteral("Agents: never stopped changing");
        check(QStringLiteral("Agents"), window);
        // The pin drawn as the components draw their symbols, no character in its place.
        const QList<ComponentGlyphView *> glyphs = window->findChildren<ComponentGlyphView *>();
        QVERIFY2(std::any_of(glyphs.begin(), glyphs.end(),
                             [window](const ComponentGlyphView *g) {
                                 return g->symbol() == QLatin1String("pin.fill") && g->isVisibleTo(window);
                             }),
                 "the pinned employee's row shows no pin");
        // Found again: the sidebar lays its list out anew as the page settles.
        add = window->findChild<QPushButton *>("new-agent");
        QVERIFY2(add, "the sidebar's New agent row went");
        add->click();
        NewEmployeeSheet *sheet = nullptr;
        QVERIFY2(QTest::qWaitFor([&] { return (sheet = shownWindow<NewEmployeeSheet>()) != nullptr; }),
                 "New agent opened no New AI Employee sheet");
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        check(QStringLiteral("New AI Employee"), sheet);
        sheet->reject();
        window->select(AppTab::Home);

        // The Coach sheet, from Home's tip card where it offers one.
        QTRY_COMPARE(window->model().selectedTab(), AppTab::Home);
        settle(app, window);
        for (const QString &opener : {QStringLiteral("All tips \u203A"), QStringLiteral("Turn on tips")})
            if (QPushButton *open = buttonReading(window, opener)) {
                open->click();
                QDialog *coach = nullptr;
                QVERIFY2(QTest::qWaitFor([&] {
                             return (coach = shownWindow<QDialog>(
                                         [](QDialog *d) { return d->windowTitle() == QLatin1String("Coach"); }))
                                 != nullptr;
                         }),
                         qPrintable(opener + QStringLiteral(" opened no Coach sheet")));
                QVERIFY(QTest::qWaitForWindowExposed(coach));
                check(QStringLiteral("Coach sheet"), coach);
                coach->close();
                break;
            }

        // History's delete confirmation, where there is a dictation to delete.
        if (ServiceState(state) == ServiceState::Full) {
            window->select(AppTab::History);
            HistoryRow *first = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             const QList<HistoryRow *> rows = window->findChildren<HistoryRow *>();
                             first = rows.isEmpty() ? nullptr : rows.first();
                             return first && first->isVisible();
                         },
                         10000),
                     "History showed no dictation");
            QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(20, 10));
            QPushButton *remove = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             for (QPushButton *b : window->findChildren<QPushButton *>())
                                 if (b->text() == QLatin1String("Delete"))
                                     return (remove = b) != nullptr;
                             return false;
                         },
                         10000),
                     "History showed no dictation with Delete");
            remove->click();
            QMessageBox *question = nullptr;
            QVERIFY2(QTest::qWaitFor([&] { return (question = shownWindow<QMessageBox>()) != nullptr; }),
                     "Delete asked nothing");
            QVERIFY(QTest::qWaitForWindowExposed(question));
            check(QStringLiteral("History's delete confirmation"), question);
            question->reject();
        }

        // The clipboard panel, as its key opens it.
        auto *panels = app.tray->delegate().features().find<shellroles::ClipboardPanels>();
        QVERIFY2(panels, "the program has no clipboard panels");
        QVERIFY2(!panels->clipboardOperation(QStringLiteral("showPanel")), "the clipboard panel did not open");
        ClipboardPanelView *panel = nullptr;
        const bool panelShown = QTest::qWaitFor([&] { return (panel = shownWindow<ClipboardPanelView>()) != nullptr; });
        QVERIFY2(panelShown, "the clipboard panel never showed");
        QVERIFY(QTest::qWaitForWindowExposed(panel->window()));
        check(QStringLiteral("Clipboard panel"), panel->window());
        panels->clipboardOperation(QStringLiteral("closePanels"));

        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The check itself: each kind of cut text it looks for, planted in a
    // window of 400 by 300 pixels, is found; a text drawn whole is not.
    void theCheckFindsEachCut_data()
    {
        QTest::addColumn<int>("plant");
        QTest::addColumn<QString>("finding");
        QTest::newRow("whole") << 0 << QString();
        QTest::newRow("a character no font has") << 1 << QStringLiteral("no font of this desktop draws U+24D8");
        QTest::newRow("a wrapped label centred at its own width") << 2 << QStringLiteral("its lines need");
        QTest::newRow("a one-line label narrower than its text") << 3 << QStringLiteral("its text needs");
        QTest::newRow("elided with room to spare") << 4 << QStringLiteral("elided although");
        QTest::newRow("past the window's edge") << 5 << QStringLiteral("out of reach");
        QTest::newRow("a label that cuts itself with an ellipsis") << 6 << QString();
    }
    void theCheckFindsEachCut()
    {
        QFETCH(int, plant);
        QFETCH(QString, finding);
        QWidget window;
        window.resize(400, 300);
        auto *column = new QVBoxLayout(&window);
        const QString sentence = QStringLiteral("Add a phrase like call or open email, then say it while dictating to "
                                                "run its action, as often as you like.");
        auto *label = new QLabel(&window);
        label->setTextFormat(Qt::PlainText);
        switch (plant) {
        case 0:
            label->setText(sentence);
            label->setWordWrap(true);
            column->addWidget(label);
            break;
        case 1:
            label->setText(QStringLiteral("\u24D8 A note"));
            column->addWidget(label);
            break;
        case 2:
            label->setText(sentence);
            label->setWordWrap(true);
            column->addWidget(label, 0, Qt::AlignHCenter);
            break;
        case 3:
            label->setText(QStringLiteral("Kokoro (local)"));
            label->setFixedWidth(40);
            column->addWidget(label);
            break;
        case 4:
            label->setText(QStringLiteral("Please send\u2026"));
            label->setToolTip(QStringLiteral("Please send the figures"));
            column->addWidget(label);
            break;
        case 5:
            label->setText(QStringLiteral("GNOME Calculator"));
            label->setGeometry(350, 10, 200, 20);
            break;
        case 6: {
            label->hide();
            auto *cut = new ElidedLabel(sentence, &window);
            cut->setFixedWidth(120);
            column->addWidget(cut);
            break;
        }
        }
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = testsupport::cutTexts(&window);
        if (finding.isEmpty())
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        else
            QVERIFY2(found.size() == 1 && found.first().contains(finding), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The notices' and the pinned employee's symbols, which this desktop's
    // fonts lack as characters, are drawn: no empty box in their place.
    void symbolsTheFontsLackAreDrawn()
    {
        QWidget window;
        window.resize(600, 200);
        auto *column = new QVBoxLayout(&window);
        auto *notice = new MeetingNoticeRow([](const QUrl &) { return true; }, &window);
        notice->setNotice(MeetingsStore::Notice{QStringLiteral("Your plan records 5 meetings a month."), std::nullopt});
        column->addWidget(notice);
        AvatarImageCache avatars([](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); });
        AIEmployee pinned;
        pinned.id = QStringLiteral("e1");
        pinned.name = QStringLiteral("Ada");
        pinned.role = QStringLiteral("Writer");
        pinned.isPinned = true;
        column->addWidget(new EmployeeRowButton(pinned, false, avatars, QString(), &window));
        column->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = testsupport::cutTexts(&window);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Markup in a dictation's text and in the coach's tip reaches the History
    // and Home pages as the characters it is: every label showing it is plain
    // text, and no picture it names is read (an endless /dev/zero would take
    // the program's memory; a tag would lay the row out as a document).
    void serviceMarkupStaysPlainText_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::newRow("an endless picture") << QStringLiteral("<img src=\"/dev/zero\">");
        QTest::newRow("a heading and a link")
            << QStringLiteral("<h1>Big</h1><a href=\"https://example.com\">a link</a><img src=\"/nowhere.png\">");
    }
    void serviceMarkupStaysPlainText()
    {
        QFETCH(QString, markup);
        SignedInTray app;
        QVERIFY(app.prepare());
        app.data().transcriptions << dictationRecord(QStringLiteral("m1"), markup, QStringLiteral("Text Editor"));
        QJsonObject coach = app.data().coach;
        coach.insert(QStringLiteral("enabled"), true);
        coach.insert(QStringLiteral("building"), false);
        coach.insert(QStringLiteral("built_at"), devservice::DevServiceState::timestamp());
        coach.insert(QStringLiteral("source_count"), 12);
        coach.insert(QStringLiteral("tips"),
                     QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("prompt")},
                                            {QStringLiteral("title"), markup},
                                            {QStringLiteral("detail"), markup}}});
        app.data().coach = coach;
        QVERIFY(app.start());
        DesktopWindow *window = app.window();
        QVERIFY2(window, "the desktop window never showed");
        QStringList markupRead;
        for (AppTab tab : {AppTab::History, AppTab::Home}) {
            window->select(tab);
            QList<QLabel *> showing;
            QVERIFY2(QTest::qWaitFor([&] { return !(showing = labelsShowing(window, markup)).isEmpty(); }, 10000),
                     qPrintable(apptab::title(tab) + QStringLiteral(" never showed the text")));
            for (QLabel *label : showing)
                if (label->textFormat() != Qt::PlainText)
                    markupRead << apptab::title(tab) + QStringLiteral(": ") + testsupport::cuttexts::whereIs(label)
                            + QStringLiteral(" reads ") + label->text() + QStringLiteral(" as markup");
        }
        QVERIFY2(markupRead.isEmpty(), qPrintable(markupRead.join(QLatin1Char('\n'))));
    }
};

VANTORIX_TEST(PageTextsTest)

#include "tst_PageTexts.moc"
