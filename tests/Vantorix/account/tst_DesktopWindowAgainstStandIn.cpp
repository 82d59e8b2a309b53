// The desktop window as the tray application makes it, against the stand-in:
// showing it loads the account's words into the dictionary that the next take
// sends, opening the dictionary names the clipboard's shortcut suggestions
// through the service's chat and accepting one adds the word, the kept
// dictionary page starts its forms afresh at each showing, and the profile
// menu's Log Out signs out here at once while the service hears the
// disconnect of this device.

#include "support/StandInDictation.h"

#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "desktop/ShortcutSuggestionList.h"
#include "desktop/views/DesktopWindow.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarView.h"
#include "foundation/FoundationSettings.h"
#include "desktop/views/WindowTrafficLights.h"
#include "pages/views/DictionaryEntryRow.h"
#include "pages/views/DictionaryPage.h"
#include "settings/components/views/RowIconButton.h"
#include "support/TestRunner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class DesktopWindowAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void showingLoadsTheWordsTheTakeSends()
    {
        UserDefaults &defaults = rig->app().defaults();
        const QString user = settings::read(defaults, foundationsettings::kConnectedUserId);
        rig->state().data(user).words = {
            QJsonObject{{"id", "w1"}, {"word", "Vantorix"}, {"definition", "the assistant"}}};
        defaults.setBool("has_completed_onboarding", true);
        defaults.remove(foundationsettings::kUserDictionary.name);
        rig->beginTake(1.5);
        wiring::AccountWindows windows(*rig->shell->account);
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        QCOMPARE(window.layer(), DesktopWindow::Layer::Main);
        QTRY_VERIFY(settings::read(defaults, foundationsettings::kUserDictionary).contains("Vantorix"));

        rig->state().scriptTranscription("hello from the stand in");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->pasted(), QStringList{"hello from the stand in"});
        const auto takes = rig->socketTakes();
        QCOMPARE(takes.size(), 1);
        const QJsonArray sent = takes.first().start.value("dictionary").toArray();
        QVERIFY2(QJsonDocument(sent).toJson().contains("Vantorix"), QJsonDocument(sent).toJson().constData());
    }

    void openingTheDictionaryNamesTheClipboardSuggestions()
    {
        UserDefaults &defaults = rig->app().defaults();
        const QString user = settings::read(defaults, foundationsettings::kConnectedUserId);
        rig->state().data(user).words = {QJsonObject{{"id", "w1"}, {"word", "Vantorix"}}};
        defaults.setBool("has_completed_onboarding", true);
        rig->beginTake(1.5);
        ShortcutSuggestion wiki;
        wiki.id = QStringLiteral("s1");
        wiki.triggerPhrase = QStringLiteral("wiki");
        wiki.replacementText = QStringLiteral("Quarterly planning wiki page");
        QList<DictionaryPhrase> excluded;
        QStringList hidden;
        wiring::AccountWindows::Options options;
        options.clipboardSuggestions = [&](const QList<DictionaryPhrase> &excluding, int) {
            excluded = excluding;
            return QList<ShortcutSuggestion>{wiki};
        };
        options.hideClipboardSuggestions = [&](const QStringList &ids) { hidden += ids; };
        rig->state().scriptChat(devservice::ChatScript{QStringLiteral("Trigger: Planning Wiki")});
        const int chats = rig->state().requestsTo("POST", "/vantorix/chat").size();
        wiring::AccountWindows windows(*rig->shell->account, options);
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        auto *list = window.findChild<ShortcutSuggestionList *>();
        QVERIFY(list);
        // The first load's words are left out of the suggestions.
        QTRY_COMPARE(excluded, (QList<DictionaryPhrase>{{QStringLiteral("Vantorix"), std::nullopt}}));
        window.select(AppTab::Dictionary);
        QTRY_COMPARE(list->suggestions().value(0).triggerPhrase, QStringLiteral("Planning Wiki"));
        // Asked once within the hour (the load's and the page's refresh), sent
        // again only when refused while the showing renewed the token.
        const auto asked = rig->state().requestsTo("POST", "/vantorix/chat").mid(chats);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().status, 200);
        QVERIFY(asked.last().body.contains("Clipboard item: Quarterly planning wiki page"));
        for (const auto &refused : asked.mid(0, asked.size() - 1))
            QCOMPARE(refused.status, 401);

        // The page shows the named suggestion; its Add button adds the word.
        auto *page = qobject_cast<DictionaryPage *>(window.currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->suggestionRow(QStringLiteral("s1")));
        QPushButton *add = nullptr;
        QStringList shown;
        for (QWidget *w : page->suggestionRow(QStringLiteral("s1"))->findChildren<QWidget *>()) {
            if (auto *label = qobject_cast<QLabel *>(w))
                shown << label->text();
            if (auto *b = qobject_cast<QPushButton *>(w); b && b->text() == QStringLiteral("Add"))
                add = b;
        }
        QVERIFY2(shown.contains(QStringLiteral("Planning Wiki")), qPrintable(shown.join(" | ")));
        QVERIFY(add);
        add->click();
        QTRY_COMPARE(hidden, QStringList{QStringLiteral("s1")});
        QVERIFY(list->suggestions().isEmpty());
        QTRY_VERIFY(settings::read(defaults, foundationsettings::kUserDictionary).contains("Planning Wiki"));
        QTRY_VERIFY(!page->suggestionRow(QStringLiteral("s1")));
    }

    // The dictionary page is made once and kept. Each later showing starts its
    // composer and its edit form afresh and shows the words that came while it
    // was away; hiding the window and showing it again keeps them as they were.
    void dictionaryPageStartsAfreshAtEachShowing()
    {
        UserDefaults &defaults = rig->app().defaults();
        const QString user = settings::read(defaults, foundationsettings::kConnectedUserId);
        rig->state().data(user).words = {QJsonObject{{"id", "w1"}, {"word", "Vantorix"}}};
        defaults.setBool("has_completed_onboarding", true);
        rig->beginTake(1.5);
        wiring::AccountWindows windows(*rig->shell->account);
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        window.select(AppTab::Dictionary);
        auto *page = qobject_cast<DictionaryPage *>(window.currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->entryRow(QStringLiteral("w1")));

        // A word typed with its replacement, and an entry in its edit form.
        QTest::keyClicks(page->wordField(), QStringLiteral("Plann"));
        page->replaceButton()->click();
        QVERIFY(page->replacementRow()->isVisibleTo(page));
        QTest::keyClicks(page->replacementField(), QStringLiteral("Planning wiki"));
        auto *row = qobject_cast<DictionaryEntryRow *>(page->entryRow(QStringLiteral("w1")));
        QVERIFY(row);
        row->editButton()->click();
        QVERIFY(page->editForm());

        WindowTrafficLights::hideWindow(window.window());
        QVERIFY(!window.isVisible());
        windows.showDesktopWindow();
        QCOMPARE(window.currentPage(), page);
        QCOMPARE(page->wordField()->text(), QStringLiteral("Plann"));
        QCOMPARE(page->replacementField()->text(), QStringLiteral("Planning wiki"));
        QVERIFY(page->editForm());

        // Away on History, a word arrives.
        window.select(AppTab::History);
        QVERIFY(!page->isVisible());
        rig->state().data(user).words << QJsonObject{{"id", "w2"}, {"word", "Quillfeather"}};
        window.model().loadDictionary();
        QTRY_VERIFY(settings::read(defaults, foundationsettings::kUserDictionary).contains("Quillfeather"));

        window.select(AppTab::Dictionary);
        QCOMPARE(window.currentPage(), page);
        QVERIFY(page->isVisible());
        QVERIFY(page->entryRow(QStringLiteral("w1")));
        QVERIFY(page->entryRow(QStringLiteral("w2")));
        QCOMPARE(page->wordField()->text(), QString());
        QCOMPARE(page->replacementField()->text(), QString());
        QVERIFY(!page->replacementRow()->isVisibleTo(page));
        QVERIFY(page->replaceButton()->isVisibleTo(page));
        QVERIFY(!page->editForm());
        // What is typed now is added as it was before the page was kept.
        QTest::keyClicks(page->wordField(), QStringLiteral("Zephyrine"));
        QTest::keyClick(page->wordField(), Qt::Key_Return);
        QTRY_VERIFY(page->entryRow(QStringLiteral("w1")) && page->findChildren<DictionaryEntryRow *>().size() == 3);
        QCOMPARE(page->wordField()->text(), QString());
    }

    // The window renews the session when it shows; signing out before the
    // answer arrives keeps the user signed out.
    void renewalAnsweredAfterLogOutIsDropped()
    {
        UserDefaults &defaults = rig->app().defaults();
        defaults.setBool("has_completed_onboarding", true);
        rig->beginTake(1.5);
        const int renewals = rig->state().requestsTo("POST", "/vantorix/connect-device").size();
        wiring::AccountWindows windows(*rig->shell->account);
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        window.sidebar()->openProfileMenu();
        QTest::mouseClick(window.sidebar()->profileMenu()->row("Log Out"), Qt::LeftButton);
        QVERIFY(!rig->app().credentials().loadAccessToken());
        QTRY_VERIFY(rig->state().requestsTo("POST", "/vantorix/connect-device").size() > renewals
                    && rig->state().requestsTo("POST", "/vantorix/connect-device").last().status != 0);
        QTest::qWait(200); // the answer has been read: nothing was stored
        QVERIFY(!rig->app().credentials().loadAccessToken());
        QCOMPARE(window.layer(), DesktopWindow::Layer::SignIn);
    }

    void logOutSignsOutAtOnce()
    {
        UserDefaults &defaults = rig->app().defaults();
        defaults.setBool("has_completed_onboarding", true);
        // Signed in again after the test before.
        const auto session = rig->service->signIn(QStringLiteral("dee@example.com"),
                                                  rig->app().sessionManager().deviceID());
        rig->app().credentials().saveAccessToken(session.token);
        defaults.setString("connected_user_email", session.email);
        defaults.setString("connected_user_id", session.userId);
        defaults.setBool("is_connected_to_webapp", true);
        rig->beginTake(1.5);
        const QString device = rig->app().sessionManager().deviceID();
        wiring::AccountWindows windows(*rig->shell->account);
        const auto before = rig->app().credentials().loadAccessToken();
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        QCOMPARE(window.layer(), DesktopWindow::Layer::Main);
        // The renewal the showing asked for has come back.
        QTRY_VERIFY(rig->app().credentials().loadAccessToken() != before);
        window.sidebar()->openProfileMenu();
        QTest::mouseClick(window.sidebar()->profileMenu()->row("Log Out"), Qt::LeftButton);

        QCOMPARE(window.layer(), DesktopWindow::Layer::SignIn);
        QVERIFY(!rig->app().credentials().loadAccessToken());
        QVERIFY(!defaults.contains(foundationsettings::kUserDictionary.name));
        QVERIFY(rig->app().sessionManager().deviceID() != device);
        // The service heard which device left, with the token it had.
        QTRY_VERIFY(!rig->state().requestsTo("POST", "/vantorix/disconnect-device").isEmpty()
                    && rig->state().requestsTo("POST", "/vantorix/disconnect-device").last().status != 0);
        const auto request = rig->state().requestsTo("POST", "/vantorix/disconnect-device").last();
        QCOMPARE(QJsonDocument::fromJson(request.body).object().value("device_id").toString(), device);
        QCOMPARE(request.status, 200);
    }
};

VANTORIX_TEST(DesktopWindowAgainstStandIn)
#include "tst_DesktopWindowAgainstStandIn.moc"
