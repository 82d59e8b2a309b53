// The floating chat's widget offscreen, with the employee chat as its
// conversation: one header of the employee's chip, its "Available" status and
// the collapse and close buttons; the collapsed bubble's avatar, unread badge,
// tooltip and context menu; and a width that fits the sidebar of a small
// screen, every bubble inside it.

#include "chatviews/FloatingChatRules.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "chatviews/views/FloatingChatBubble.h"
#include "chatviews/views/FloatingChatIconButton.h"
#include "chatviews/views/FloatingChatWidget.h"

#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "desktop/EmployeeOrder.h"
#include "floatingbar/DesktopSidebarController.h"
#include "floatingbar/views/WindowDragArea.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"

#include "support/TestRunner.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

struct WidgetRig {
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
    NotificationCenter notifications;
    FocusRestoration::Inputs inputs;
    std::unique_ptr<EmployeeTextChat> chat;
    QStringList asked; // the actions the widget ran
    QList<FloatingChatMode> modes;
    std::unique_ptr<FloatingChatWidget> widget;
    EmployeeChatPage *page = nullptr;

    WidgetRig()
    {
        store.setEmployees(AIEmployee::defaultRoster());
        store.setSelectedEmployeeId(store.employees().first().id);
        EmployeeTextChat::Sources s;
        s.chat.isSignedIn = [] { return true; };
        chat = std::make_unique<EmployeeTextChat>(store, std::move(s));
        FloatingChatActions a;
        a.onClose = [this] { asked << "close"; };
        a.onPopIntoMain = [this] { asked << "main window"; };
        a.onStartVoice = [this] { asked << "voice"; };
        a.onModeChange = [this](FloatingChatMode m) { modes << m; };
        widget = std::make_unique<FloatingChatWidget>(std::move(a), notifications, inputs, clock, clock);
        EmployeeChatPage::Deps d;
        d.store = &store;
        d.chat = chat.get();
        d.avatars = &avatars;
        d.transparentBackground = true;
        d.floating = true;
        page = new EmployeeChatPage(std::move(d));
        widget->setConversation(page);
    }
    void setSelected(const std::function<void(AIEmployee &)> &change)
    {
        QList<AIEmployee> employees = store.employees();
        change(employees.first());
        store.setEmployees(employees);
    }
};

} // namespace

class FloatingChatWidgetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Esc in the open chat closes it as the close button does, the focus in
    // its composer or anywhere in it; the collapsed bubble stays.
    void escapeClosesTheOpenChat_data()
    {
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<bool>("switcher");
        QTest::newRow("open") << false << false;
        QTest::newRow("collapsed") << true << false;
        QTest::newRow("the switcher open: it closes, the chat stays") << false << true;
    }
    void escapeClosesTheOpenChat()
    {
        QFETCH(bool, collapsed);
        QFETCH(bool, switcher);
        WidgetRig rig;
        rig.widget->resize(380, 640);
        rig.widget->show();
        QApplication::setActiveWindow(rig.widget.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.widget.get()));
        if (collapsed)
            rig.widget->setMode(FloatingChatMode::Collapsed, false);
        QWidget *focus = collapsed ? static_cast<QWidget *>(rig.widget->bubble())
                                   : static_cast<QWidget *>(rig.page->composer());
        focus->setFocus();
        if (switcher) {
            auto *chip = rig.page->findChild<QToolButton *>(QStringLiteral("employeeSwitcherChip"));
            QVERIFY(chip);
            chip->click();
            QTRY_VERIFY(rig.page->switcher() && rig.page->switcher()->isVisible());
            QWidget *popup = QApplication::activePopupWidget();
            QCOMPARE(popup, static_cast<QWidget *>(rig.page->switcher()));
            QTest::keyClick(popup, Qt::Key_Escape);
            QTRY_VERIFY(!rig.page->switcher());
            QVERIFY(rig.asked.isEmpty());
            return;
        }
        QTest::keyClick(rig.widget->focusWidget() ? rig.widget->focusWidget() : rig.widget.get(), Qt::Key_Escape);
        QCOMPARE(rig.asked, collapsed ? QStringList() : QStringList{QStringLiteral("close")});
    }

    // The header is one row: the chip, then the two round buttons named by
    // their tooltips; the status line reads the employee's status.
    void headerButtonsAndStatus_data()
    {
        QTest::addColumn<EmployeeStatus>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("idle") << EmployeeStatus::Idle << "Available";
        QTest::newRow("typing") << EmployeeStatus::Typing << "Typing…";
        QTest::newRow("listening") << EmployeeStatus::Listening << "Listening…";
        QTest::newRow("working") << EmployeeStatus::Working << "Working…";
        QTest::newRow("needs you") << EmployeeStatus::NeedsHuman << "Needs you";
        QTest::newRow("error") << EmployeeStatus::Error << "Error";
    }
    void headerButtonsAndStatus()
    {
        QFETCH(EmployeeStatus, status);
        QFETCH(QString, label);
        WidgetRig rig;
        rig.setSelected([status](AIEmployee &e) { e.status = status; });
        rig.widget->resize(380, 640);
        rig.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.widget.get()));
        QTRY_VERIFY(rig.page->statusLine()->text().contains(label));
        QVERIFY(!rig.page->statusLine()->text().contains(rig.store.employees().first().role));
        QCOMPARE(floatingchat::status(rig.store.selectedEmployee()).label, label);
        QCOMPARE(floatingchat::status(std::nullopt).label, QStringLiteral("Available"));

        FloatingChatIconButton *collapse = rig.widget->collapseButton();
        FloatingChatIconButton *close = rig.widget->closeButton();
        QCOMPARE(collapse->toolTip(), QStringLiteral("Collapse sidebar"));
        QCOMPARE(collapse->accessibleName(), QStringLiteral("Collapse sidebar"));
        QCOMPARE(close->toolTip(), QStringLiteral("Close sidebar"));
        QCOMPARE(close->accessibleName(), QStringLiteral("Close sidebar"));
        QCOMPARE(collapse->size(), QSize(26, 26));
        // In the chip's row, at its trailing end, the close button last.
        QVERIFY(collapse->isVisible() && close->isVisible());
        QCOMPARE(collapse->parentWidget(), rig.page->switcherChip()->parentWidget());
        const QPoint chip = rig.page->switcherChip()->mapTo(rig.widget.get(), QPoint(0, 0));
        const QPoint c = collapse->mapTo(rig.widget.get(), QPoint(0, 0));
        const QPoint x = close->mapTo(rig.widget.get(), QPoint(0, 0));
        QVERIFY(chip.x() < c.x() && c.x() < x.x());
        QVERIFY(x.x() + close->width() <= rig.widget->width());
        QVERIFY(qAbs(c.y() + collapse->height() / 2 - (chip.y() + rig.page->switcherChip()->height() / 2)) < 20);
        // No other push buttons take the header's room.
        for (QAbstractButton *b : rig.widget->findChildren<QAbstractButton *>())
            QVERIFY2(b->text() != QStringLiteral("Open in main window") || !b->isVisible(), "a button row");

        QTest::mouseClick(collapse, Qt::LeftButton);
        QCOMPARE(rig.widget->mode(), FloatingChatMode::Collapsed);
        QCOMPARE(rig.modes, QList<FloatingChatMode>{FloatingChatMode::Collapsed});
        rig.widget->setMode(FloatingChatMode::Expanded, false);
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(rig.asked, QStringList{"close"});
    }

    // The collapsed bubble: the selected employee's avatar with its status
    // dot, and the number of unread messages, 99 at most, none at 0.
    // The conversation's composer takes the keyboard focus back once a
    // click in the panel gave it to a button, and when the panel's window
    // becomes active again; a search field of the panel keeps it.
    void composerGetsTheFocusBack()
    {
        WidgetRig rig;
        rig.widget->resize(380, 640);
        rig.widget->show();
        QApplication::setActiveWindow(rig.widget.get());
        QVERIFY(QTest::qWaitForWindowActive(rig.widget.get()));
        QPlainTextEdit *composer = rig.page->composer();
        composer->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(composer->hasFocus());
        QCOMPARE(rig.inputs.lastFocusedId, std::optional<QString>(QStringLiteral("floatingChat")));

        rig.widget->closeButton()->setFocus(Qt::MouseFocusReason); // a click on a button takes it
        QVERIFY(!composer->hasFocus());
        rig.clock.advance(FocusRestoration::kLostFocusDelayMs);
        QVERIFY(composer->hasFocus());

        auto *other = new QLineEdit(rig.widget.get());
        other->show();
        other->setFocus(Qt::MouseFocusReason);
        rig.clock.advance(FocusRestoration::kWatchdogMs);
        QVERIFY(other->hasFocus());
    }

    void bubbleAvatarAndBadge_data()
    {
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("badge");
        QTest::newRow("none") << qint64(0) << "";
        QTest::newRow("seven") << qint64(7) << "7";
        QTest::newRow("ninety-nine") << qint64(99) << "99";
        QTest::newRow("150 shows 99") << qint64(150) << "99";
    }
    void bubbleAvatarAndBadge()
    {
        QFETCH(qint64, unread);
        QFETCH(QString, badge);
        WidgetRig rig;
        rig.widget->resize(72, 72);
        rig.widget->setMode(FloatingChatMode::Collapsed, false);
        rig.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.widget.get()));
        rig.setSelected([unread](AIEmployee &e) { e.unreadCount = unread; });
        FloatingChatBubble *bubble = rig.widget->bubbleView();
        QTRY_COMPARE(bubble->employee().value_or(AIEmployee{}).unreadCount, unread);
        QVERIFY(bubble->avatar() && bubble->avatar()->isVisible());
        const EmployeeAvatarView withDot(rig.store.employees().first(), 56, true, rig.avatars, QString());
        QCOMPARE(bubble->avatar()->sizeHint(), withDot.sizeHint());
        QCOMPARE(bubble->badge()->isVisible(), !badge.isEmpty());
        QCOMPARE(bubble->badge()->text(), badge);
        if (!badge.isEmpty()) {
            // At the avatar's upper right, inside the 72-point panel.
            const QRect b = bubble->badge()->geometry();
            QVERIFY2(b.right() < 72 && b.top() >= 0 && b.left() > 72 / 2,
                     qPrintable(QStringLiteral("%1,%2 %3×%4").arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())));
        }
        QCOMPARE(rig.widget->bubble()->toolTip(), QStringLiteral("Drag to move · Double-click to open sidebar"));
        const QString name = rig.store.employees().first().name;
        QCOMPARE(rig.widget->bubble()->accessibleName(),
                 badge.isEmpty() ? name : name + QStringLiteral(", %1 unread").arg(badge));
        QDir().mkpath("chat-renders");
        rig.widget->grab().save(QDir::currentPath() + "/chat-renders/floating-bubble-" + QString::number(unread)
                                + ".png");
    }

    // With no employee in the store: the chip names the program as
    // "Available", the bubble is a plain circle, the menu's switcher empty.
    void withoutEmployees()
    {
        WidgetRig rig;
        rig.store.setEmployees({});
        rig.widget->resize(380, 640);
        rig.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.widget.get()));
        QTRY_VERIFY(rig.page->switcherChip()->text().startsWith(QStringLiteral("Vantorix")));
        QCOMPARE(rig.page->statusLine()->text(), QStringLiteral("Available"));
        rig.widget->setMode(FloatingChatMode::Collapsed, false);
        QVERIFY(!rig.widget->bubbleView()->employee());
        QVERIFY(!rig.widget->bubbleView()->badge()->isVisible());
        QVERIFY(!rig.widget->bubbleView()->avatar() || !rig.widget->bubbleView()->avatar()->isVisible());
        std::unique_ptr<QMenu> menu(rig.widget->makeBubbleMenu(nullptr));
        QVERIFY(!menu->actions().at(3)->menu()->isEnabled());
    }

    // The bubble's menu, in the order of its items; each one runs its action,
    // the employee submenu selecting and marking read.
    void bubbleMenu()
    {
        WidgetRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.last().unreadCount = 4;
        rig.store.setEmployees(employees);
        std::unique_ptr<QMenu> menu(rig.widget->makeBubbleMenu(nullptr));
        QStringList items;
        QMenu *switcher = nullptr;
        for (QAction *a : menu->actions()) {
            items << (a->isSeparator() ? QStringLiteral("—") : a->text());
            if (a->menu())
                switcher = a->menu();
        }
        QCOMPARE(items, (QStringList{"Open in main window", "Voice call", "—", "Switch employee", "—", "Close"}));
        QVERIFY(switcher);
        QStringList names, sorted;
        for (QAction *a : switcher->actions())
            names << a->text();
        for (const AIEmployee &e : employeeorder::sortedForDisplay(rig.store.employees()))
            sorted << e.name;
        QCOMPARE(names, sorted);

        // The last employee of the submenu: selected and read.
        switcher->actions().last()->trigger();
        const AIEmployee chosen = employeeorder::sortedForDisplay(rig.store.employees()).last();
        QCOMPARE(rig.store.selectedEmployeeId(), std::optional<QString>(chosen.id));
        QCOMPARE(rig.store.selectedEmployee()->unreadCount, 0);
        QTRY_COMPARE(rig.widget->bubbleView()->employee().value_or(AIEmployee{}).id, chosen.id);
        QVERIFY(rig.asked.isEmpty());
        menu->actions().at(0)->trigger();
        menu->actions().at(1)->trigger();
        menu->actions().at(5)->trigger();
        QCOMPARE(rig.asked, (QStringList{"main window", "voice", "close"}));
    }

    // The sidebar is as wide as a third of the screen: on an 800-point-wide
    // one the chat still fits it, the user's long message wrapping inside.
    void fitsTheSidebarOfASmallScreen()
    {
        WidgetRig rig;
        const QString id = rig.store.employees().first().id;
        rig.store.setMessages({ChatMessage("user",
                                           "Could you look over the launch checklist and tell me which "
                                           "steps still have no owner?"),
                               ChatMessage("assistant", "Two steps: the **release notes** and the press kit.")},
                              id);
        const int width = int(DesktopSidebarController::sidebarWidth(QRectF(0, 0, 800, 600)));
        QVERIFY2(rig.widget->minimumSizeHint().width() <= width,
                 qPrintable(QString::number(rig.widget->minimumSizeHint().width())));
        rig.widget->resize(width, 600);
        rig.widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(rig.widget.get()));
        QTRY_COMPARE(rig.page->bubbles().size(), 2);
        QCoreApplication::processEvents();
        QDir().mkpath("chat-renders");
        rig.widget->grab().save(QDir::currentPath() + "/chat-renders/floating-chat-narrow.png");
        QCOMPARE(rig.page->width(), width);
        for (QWidget *bubble : rig.page->bubbles()) {
            const QRect r(bubble->mapTo(rig.widget.get(), QPoint(0, 0)), bubble->size());
            QVERIFY2(r.left() >= 0 && r.right() < width,
                     qPrintable(QStringLiteral("%1..%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
        const QRect close(rig.widget->closeButton()->mapTo(rig.widget.get(), QPoint(0, 0)),
                          rig.widget->closeButton()->size());
        QVERIFY(close.right() < width);
    }
};

VANTORIX_TEST(FloatingChatWidgetTest)
#include "tst_FloatingChatWidget.moc"
