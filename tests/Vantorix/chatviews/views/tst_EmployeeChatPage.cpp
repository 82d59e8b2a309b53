// The written conversation with an AI employee offscreen: the composer's keys
// and button, the thread as bubbles, the typing row while an answer is
// awaited, the failure line, following the selected employee, and PNGs of a
// conversation (chat-renders/ in the working folder).

#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/EmployeeChatPage.h"

#include "agent/core/AgentTurnRunner.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/views/SuggestionCard.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QCoroSignal>
#include <QDir>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

struct PageRig {
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
    QList<QJsonObject> sent;
    QList<HTTPAnswerInput> replies;
    bool held = false;
    QObject gate;
    QList<QUrl> opened;
    std::unique_ptr<EmployeeTextChat> chat;
    std::unique_ptr<EmployeeChatPage> page;

    PageRig()
    {
        QList<AIEmployee> employees = AIEmployee::defaultRoster();
        store.setEmployees(employees);
        store.setSelectedEmployeeId(employees.first().id);
        EmployeeTextChat::Sources s;
        s.chat.isSignedIn = [] { return true; };
        s.chat.authorizedRequest = [](const QString &path, const QString &) {
            return QNetworkRequest(QUrl("http://127.0.0.1:9" + path));
        };
        s.chat.post = [this](QNetworkRequest, QByteArray body) { return answer(body); };
        s.chat.deviceID = [] { return QStringLiteral("dev-1"); };
        s.chat.defaultChatModel = [] { return QStringLiteral("chat-default"); };
        s.customPrompt = [] { return QString(); };
        s.enableFunctions = [] { return true; };
        chat = std::make_unique<EmployeeTextChat>(store, std::move(s));
        EmployeeChatPage::Deps d;
        d.store = &store;
        d.chat = chat.get();
        d.avatars = &avatars;
        d.avatarBase = QStringLiteral("https://web.example");
        d.openLink = [this](const QUrl &url) { opened << url; };
        page = std::make_unique<EmployeeChatPage>(std::move(d));
        page->resize(720, 640);
    }
    QCoro::Task<HTTPAnswerInput> answer(QByteArray body)
    {
        sent << QJsonDocument::fromJson(body).object();
        if (held)
            co_await qCoro(&gate, &QObject::objectNameChanged);
        HTTPAnswerInput a;
        a.status = 200;
        a.data = replies.isEmpty() ? QByteArray(R"({"response":"Done."})") : replies.takeFirst().data;
        co_return a;
    }
    void release() { gate.setObjectName(gate.objectName() + "x"); }
    QString shownId() const { return page->employeeId().value_or(QString()); }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (QWidget *bubble : page->bubbles()) {
            QWidget *content = static_cast<ChatBubble *>(bubble)->content();
            if (auto *label = qobject_cast<QLabel *>(content))
                texts << "user: " + label->text();
            else if (auto *markdown = qobject_cast<MarkdownContentView *>(content))
                texts << "assistant: " + markdown->drawnTexts().join(' ');
        }
        return texts;
    }
};

// An agent run the test drives piece by piece.
struct DrivenAgentRun : AgentTurnRunner {
    AgentTurnHandlers handlers;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers h) override
    {
        handlers = std::move(h);
    }
};

QByteArray replyOf(const QString &text)
{
    return QJsonDocument(QJsonObject{{"response", text}}).toJson();
}

} // namespace

class EmployeeChatPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void composerKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("sends");
        QTest::newRow("Return sends") << "Hello" << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+Return is a new line") << "Hello" << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("white space is not sent") << "   " << Qt::KeyboardModifiers() << false;
    }
    void composerKeys()
    {
        QFETCH(QString, typed);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, sends);
        PageRig rig;
        rig.page->show();
        QTest::keyClicks(rig.page->composer(), typed);
        QCOMPARE(rig.page->sendButton()->isEnabled(), employeechat::isSendable(typed));
        QTest::keyClick(rig.page->composer(), Qt::Key_Return, modifiers);
        QCOMPARE(rig.sent.size(), sends ? 1 : 0);
        // A sent message empties the composer; anything else keeps it.
        QCOMPARE(rig.page->composer()->toPlainText().isEmpty(), sends);
        if (sends)
            QCOMPARE(rig.sent.first().value("message").toString(), typed);
    }

    void conversationShowsAndFollowsTheStore()
    {
        PageRig rig;
        rig.page->show();
        QVERIFY(rig.page->showsEmptyState());
        QVERIFY(!rig.page->showsTypingRow());
        rig.held = true;
        rig.replies = {HTTPAnswerInput{std::nullopt, std::nullopt, true, 200,
                                       replyOf("Here is **the plan**: see [notes](https://example.com/n).")}};
        rig.page->composer()->setPlainText("What's the plan?");
        QTest::mouseClick(rig.page->sendButton(), Qt::LeftButton);
        QTRY_COMPARE(rig.shownTexts(), QStringList{"user: What's the plan?"});
        QVERIFY(!rig.page->showsEmptyState());
        QVERIFY(rig.page->showsTypingRow());
        QVERIFY(rig.page->statusLine()->text().contains("Typing…"));
        QVERIFY(!rig.page->sendButton()->isEnabled() || rig.page->composer()->toPlainText().isEmpty());
        rig.page->composer()->setPlainText("more");
        QVERIFY(!rig.page->sendButton()->isEnabled()); // while an answer is awaited

        rig.release();
        QTRY_VERIFY(!rig.page->showsTypingRow());
        QCOMPARE(rig.shownTexts(), (QStringList{"user: What's the plan?", "assistant: Here is the plan: see notes."}));
        QVERIFY(!rig.page->statusLine()->text().contains("Typing…"));
        QVERIFY(rig.page->sendButton()->isEnabled());
        // The user's bubble is the accent's, the assistant's is not.
        const auto bubbles = rig.page->bubbles();
        QCOMPARE(static_cast<ChatBubble *>(bubbles.at(0))->fill(), QColor::fromRgbF(0.14f, 0.45f, 0.95f));
        QVERIFY(static_cast<ChatBubble *>(bubbles.at(1))->fill() != QColor::fromRgbF(0.14f, 0.45f, 0.95f));
        // Its link opens through the page.
        auto *markdown = static_cast<MarkdownContentView *>(static_cast<ChatBubble *>(bubbles.at(1))->content());
        Q_EMIT markdown->linkActivated(QStringLiteral("https://example.com/n"));
        Q_EMIT markdown->linkActivated(QStringLiteral("file:///etc/passwd"));
        QCOMPARE(rig.opened, QList<QUrl>{QUrl("https://example.com/n")});

        // Another employee: its own (empty) thread, its name in the composer;
        // the first thread is back when it is selected again.
        const AIEmployee second = rig.store.employees().at(1);
        rig.page->composer()->setPlainText("half written");
        rig.store.setSelectedEmployeeId(second.id);
        QTRY_COMPARE(rig.shownId(), second.id);
        QVERIFY(rig.page->showsEmptyState());
        QVERIFY(rig.page->bubbles().isEmpty());
        QVERIFY(rig.page->composer()->toPlainText().isEmpty());
        QCOMPARE(rig.page->composer()->placeholderText(), "Message " + second.name + "…");
        rig.store.setSelectedEmployeeId(rig.store.employees().first().id);
        QTRY_COMPARE(rig.shownTexts().size(), 2);
    }

    // An empty thread shows the employee's avatar and the four suggestions
    // of its role, two by two, in its accent; a card sends its prompt at once
    // and the thread takes the empty state's place.
    void emptyStateSuggestsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("accentHex");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QColor>("accent");
        const QColor standard = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
        QTest::newRow("sales") << "Sales Specialist"
                               << "#E0457B"
                               << QStringList{"Cold email draft", "Pipeline check", "Objection handling",
                                              "Follow-up plan"}
                               << QColor(0xE0, 0x45, 0x7B);
        QTest::newRow("engineer, accent not a colour")
            << "Senior ENGINEER"
            << "nope" << QStringList{"Refactor", "Review", "Explain", "Debug"} << standard;
        QTest::newRow("designer") << "Designer"
                                  << "#22AA66"
                                  << QStringList{"Explain a concept", "Help me write", "Brainstorm ideas", "Debug code"}
                                  << QColor(0x22, 0xAA, 0x66);
    }
    void emptyStateSuggestsByRole()
    {
        QFETCH(QString, role);
        QFETCH(QString, accentHex);
        QFETCH(QStringList, titles);
        QFETCH(QColor, accent);
        PageRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.first().role = role;
        employees.first().accentHex = accentHex;
        rig.store.setEmployees(employees);
        rig.page->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        QTRY_COMPARE(rig.page->suggestionCards().size(), 4);
        QVERIFY(rig.page->showsEmptyState());
        QVERIFY(rig.page->emptyAvatar()->isVisible());
        const EmployeeAvatarView of72(employees.first(), 72, false, rig.avatars, QString());
        QCOMPARE(rig.page->emptyAvatar()->sizeHint(), of72.sizeHint());
        QCOMPARE(rig.page->emptyRole()->text(), role);
        QCOMPARE(rig.page->emptyTitle()->text(), "Start a conversation with " + employees.first().name);
        QStringList shown;
        for (SuggestionCard *card : rig.page->suggestionCards()) {
            shown << card->suggestion().title;
            QVERIFY2(card->isVisible(), qPrintable(card->suggestion().title));
            QCOMPARE(card->accent(), accent);
        }
        QCOMPARE(shown, titles);
        // Two columns: the second card beside the first, the third below it.
        const QList<SuggestionCard *> cards = rig.page->suggestionCards();
        QCOMPARE(cards[1]->y(), cards[0]->y());
        QVERIFY(cards[1]->x() > cards[0]->x() + cards[0]->width() / 2);
        QVERIFY(cards[2]->y() > cards[0]->y());
        QCOMPARE(cards[2]->x(), cards[0]->x());
        QDir().mkpath("chat-renders");
        rig.page->grab().save(QDir::currentPath() + "/chat-renders/employee-chat-empty.png");

        // The third card: its prompt goes out as the message, whatever the composer held.
        rig.page->composer()->setPlainText("half written");
        const QString prompt = cards[2]->suggestion().prompt;
        QTest::mouseClick(cards[2], Qt::LeftButton);
        QCOMPARE(rig.sent.size(), 1);
        QCOMPARE(rig.sent.first().value("message").toString(), prompt);
        QVERIFY(rig.page->composer()->toPlainText().isEmpty());
        QTRY_VERIFY(!rig.page->showsEmptyState());
        QCOMPARE(rig.store.messages(employees.first().id).first().content, prompt);
    }

    void failureIsShownUntilTheNextSend()
    {
        PageRig rig;
        rig.page->show();
        rig.replies = {
            HTTPAnswerInput{std::nullopt, std::nullopt, true, 429, QByteArray(R"({"detail":"Rate limit reached"})")}};
        rig.page->composer()->setPlainText("hi");
        rig.page->sendMessage();
        QTRY_VERIFY(rig.page->failureLine()->isVisible());
        QCOMPARE(rig.page->failureLine()->text(), QStringLiteral("Error: Rate limit reached"));
        QVERIFY(rig.page->statusLine()->text().contains("Error"));
        QCOMPARE(rig.shownTexts(), QStringList{"user: hi"});
        rig.page->composer()->setPlainText("hi again");
        rig.page->sendMessage();
        QTRY_VERIFY(!rig.page->failureLine()->isVisible());
        QTRY_COMPARE(rig.shownTexts().size(), 3);
    }

    // A reply that grows takes its text in its own row: the thread is not
    // published anew, no other row is touched, the reply's row and view stay
    // the same widgets, and the blocks it had keep their layout and selection.
    void aGrowingReplyTakesItsTextInItsOwnRow()
    {
        ManualClock clock;
        EmployeeChatStore store(QString(), clock, clock);
        store.setEmployees(AIEmployee::defaultRoster());
        const QString id = store.employees().first().id;
        store.setSelectedEmployeeId(id);
        store.setMessages({ChatMessage("user", "First question"), ChatMessage("assistant", "First **answer**.")}, id);
        DrivenAgentRun agent;
        EmployeeTextChat::Sources s;
        s.chat.isSignedIn = [] { return true; };
        s.agent = &agent;
        EmployeeTextChat chat(store, std::move(s));
        AvatarImageCache avatars([](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); });
        EmployeeChatPage::Deps d;
        d.store = &store;
        d.chat = &chat;
        d.avatars = &avatars;
        EmployeeChatPage page(std::move(d));
        page.resize(720, 640);
        page.show();
        QVERIFY(chat.send(id, QStringLiteral("go"), EmployeeTextChat::Route{QStringLiteral("m"), true}));
        agent.handlers.onDelta(QStringLiteral("| Step | Owner |\n|---|---|\n| Docs | Ada |\n\nThen"));
        QTRY_COMPARE(page.bubbles().size(), 4);
        auto *reply = static_cast<ChatBubble *>(page.bubbles().last())->content();
        auto *view = qobject_cast<MarkdownContentView *>(reply);
        QVERIFY(view);
        QTRY_COMPARE(view->drawnTexts(), (QStringList{"Step", "Owner", "Docs", "Ada", "Then"}));
        const QList<QWidget *> bubbles = page.bubbles();
        const QList<QRectF> tableBefore = view->blockRects().mid(0, 1);
        // "Docs" selected with a double click.
        const QRectF table = view->blockRects().first();
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(int(table.left()) + 20, int(table.bottom()) - 8));
        const QString selected = view->selectedText();
        QCOMPARE(selected, QStringLiteral("Docs"));

        QSignalSpy published(&store, &EmployeeChatStore::threadsChanged);
        QSignalSpy grew(&store, &EmployeeChatStore::messageGrew);
        // Three pieces in one pass, then one more.
        agent.handlers.onDelta(QStringLiteral(" run"));
        agent.handlers.onDelta(QStringLiteral(" `make"));
        agent.handlers.onDelta(QStringLiteral(" dist`."));
        QTRY_COMPARE(view->drawnTexts(), (QStringList{"Step", "Owner", "Docs", "Ada", "Then run make dist."}));
        agent.handlers.onDelta(QStringLiteral(" Done."));
        QTRY_COMPARE(view->drawnTexts().last(), QStringLiteral("Then run make dist. Done."));
        QCOMPARE(published.count(), 0);
        QCOMPARE(grew.count(), 4);
        QCOMPARE(page.bubbles(), bubbles);
        QCOMPARE(static_cast<ChatBubble *>(page.bubbles().last())->content(), reply);
        QCOMPARE(view->blockRects().mid(0, 1), tableBefore);
        QCOMPARE(view->selectedText(), selected);
        QCOMPARE(store.messages(id).last().content,
                 QStringLiteral("| Step | Owner |\n|---|---|\n| Docs | Ada |\n\nThen run `make dist`. Done."));
        agent.handlers.onDone();
        QTRY_COMPARE(store.selectedEmployee()->status, EmployeeStatus::Idle);
    }

    void statusLabels_data()
    {
        QTest::addColumn<EmployeeStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("idle") << EmployeeStatus::Idle << "";
        QTest::newRow("typing") << EmployeeStatus::Typing << "Typing…";
        QTest::newRow("working") << EmployeeStatus::Working << "Working…";
        QTest::newRow("needs you") << EmployeeStatus::NeedsHuman << "Needs you";
        QTest::newRow("error") << EmployeeStatus::Error << "Error";
    }
    void statusLabels()
    {
        QFETCH(EmployeeStatus, status);
        QFETCH(QString, label);
        QCOMPARE(employeechat::statusLabel(status).value_or(QString()), label);
        QCOMPARE(employeechat::composerHeight(0, 10), 10);
        QCOMPARE(employeechat::composerHeight(3, 10), 30);
        QCOMPARE(employeechat::composerHeight(9, 10), 60);
    }

    void renders()
    {
        PageRig rig;
        const QString id = rig.store.employees().first().id;
        rig.store.setMessages({ChatMessage("user", "Can you summarise the launch checklist?"),
                               ChatMessage("assistant",
                                           "Sure:\n\n| Step | Owner |\n|---|---|\n| Docs | Ada |\n"
                                           "| Release notes | Lin |\n\nThen run `make dist`.")},
                              id);
        rig.page->show();
        QTRY_COMPARE(rig.shownTexts().size(), 2);
        // The thread starts at the top once the invitation is gone.
        QTRY_COMPARE(rig.page->bubbles().at(0)->parentWidget()->y(), 16);
        QDir().mkpath("chat-renders");
        QVERIFY(rig.page->grab().save(QDir::currentPath() + "/chat-renders/employee-chat-page.png"));
        // Each bubble lies inside the page, the user's on the right half.
        const QRect user = rig.page->bubbles().at(0)->geometry();
        const QWidget *row = rig.page->bubbles().at(0)->parentWidget();
        QVERIFY(user.left() > row->width() / 3);
        QVERIFY(rig.page->bubbles().at(1)->geometry().left() < row->width() / 3);
    }
};

VANTORIX_TEST(EmployeeChatPageTest)
#include "tst_EmployeeChatPage.moc"
