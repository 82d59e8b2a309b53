// The chat views' widgets offscreen: the Chat Hub's search, resize handle and

#include "foundation/OutsideText.h"
// rows, its conversation's texts readable on its material; the new-employee form's keys; the chat page's chips and send button;
// the floating chat's conversation in place of its input.

#include "chatviews/ChatPageModel.h"
#include "chatviews/views/ChatHubView.h"
#include "chatviews/views/EmployeeChatPage.h"
#include "floatingbar/views/MaterialBackground.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "chatviews/views/ChatPage.h"
#include "chatviews/views/ChatPillButton.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/ChatSendButton.h"
#include "chatviews/views/EmployeeRowButton.h"
#include "settings/views/ElidedLabel.h"
#include "settings/components/views/DesktopSymbol.h"
#include "chatviews/views/NewEmployeeSheet.h"
#include "chatviews/views/ToolCallCard.h"
#include "chatviews/views/ChatMessageRow.h"
#include "chatviews/views/CompactMessageBubble.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/ChatMessageRules.h"

#include "agent/core/AgentTurnRunner.h"
#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chatviews/ChatViewsSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "support/PastTheEdge.h"
#include "support/TestRunner.h"

#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QApplication>
#include <cmath>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct CountingAgentRuns : AgentTurnRunner {
    QStringList prompts;
    AgentTurnHandlers last;
    void run(const QString &prompt, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        prompts << prompt;
        last = std::move(handlers);
    }
};

struct HubRig {
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
    UserDefaults defaults; // in memory
    std::unique_ptr<EmployeeTextChat> chat;
    HubRig()
    {
        store.setEmployees(AIEmployee::defaultRoster());
        EmployeeTextChat::Sources s;
        s.chat.isSignedIn = [] { return true; };
        chat = std::make_unique<EmployeeTextChat>(store, std::move(s));
    }
    std::unique_ptr<ChatHubView> hub()
    {
        ChatHubView::Deps d;
        d.defaults = &defaults;
        d.store = &store;
        d.chat = chat.get();
        d.avatars = &avatars;
        return std::make_unique<ChatHubView>(std::move(d));
    }
};

// The relative luminance of a colour and the contrast of two, as the
// accessibility guidelines define them (1 to 21).
double luminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The contrast of a label's text on what lies behind it, as drawn: the
// background is the colour of the area's corner, the text the pixel of the
// area that differs most from it.
double drawnContrast(const QImage &shot, const QRect &area)
{
    const QRect r = area.intersected(shot.rect());
    const QColor background = shot.pixelColor(r.topLeft());
    double best = 1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            best = std::max(best, contrast(background, shot.pixelColor(x, y)));
    return best;
}

// What a label draws: a cut label its cut text, any other its whole text.
QString drawnText(const QLabel *label)
{
    if (const auto *cut = qobject_cast<const ElidedLabel *>(label))
        return cut->shownText();
    return label->text();
}

// The label of `parent` holding `text` (a name or a role), if any.
QLabel *labelHolding(const QWidget *parent, const QString &text)
{
    for (QLabel *label : parent->findChildren<QLabel *>())
        if (label->text().contains(text))
            return label;
    return nullptr;
}

const QString kLongEmployeeName = QStringLiteral("Maximiliana Constantinopoulou-Wetherington the Third of Her Name");
const QString kLongEmployeeRole = QStringLiteral(
    "Principal cross-functional research and operations coordinator for every regional office");

} // namespace

class ChatViewsWidgetsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hubSidebarWidthIsDraggedAndKept_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("width");
        QTest::newRow("right 500") << 500.0 << 520.0;
        QTest::newRow("left 200") << -200.0 << 220.0;
    }
    void hubSidebarWidthIsDraggedAndKept()
    {
        QFETCH(double, dx);
        QFETCH(double, width);
        HubRig rig;
        {
            auto hub = rig.hub();
            QCOMPARE(hub->sidebarWidth(), 300.0);
            hub->dragSidebar(0);
            hub->dragSidebar(dx / 2);
            hub->dragSidebar(dx);
            hub->endSidebarDrag();
            QCOMPARE(hub->sidebarWidth(), width);
        }
        QCOMPARE(rig.hub()->sidebarWidth(), width);
    }

    // Esc leaves the hub as its Close button does, wherever the focus is in it.
    void escapeClosesTheHub()
    {
        HubRig rig;
        int closed = 0;
        ChatHubView::Deps d;
        d.defaults = &rig.defaults;
        d.store = &rig.store;
        d.chat = rig.chat.get();
        d.avatars = &rig.avatars;
        d.onClose = [&closed] { ++closed; };
        ChatHubView hub(std::move(d));
        hub.resize(1088, 640);
        hub.show();
        QApplication::setActiveWindow(&hub);
        QVERIFY(QTest::qWaitForWindowActive(&hub));
        QWidget *focus = hub.focusWidget() ? hub.focusWidget() : &hub;
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(closed, 1);
    }

    // A long name or role is cut with "…" inside its row: every row keeps the
    // sidebar's width and its avatar, under the pointer too, and the list
    // never scrolls sideways.
    void longTextsStayInTheHubRows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("pinnedWithUnread");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("long name") << kLongEmployeeName << QStringLiteral("Writer") << false << false;
        QTest::newRow("long role") << QStringLiteral("Ada") << kLongEmployeeRole << false << false;
        QTest::newRow("both, pinned, unread") << kLongEmployeeName << kLongEmployeeRole << true << false;
        QTest::newRow("both, under the pointer") << kLongEmployeeName << kLongEmployeeRole << true << true;
    }
    void longTextsStayInTheHubRows()
    {
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(bool, pinnedWithUnread);
        QFETCH(bool, hovered);
        HubRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.first().name = name;
        employees.first().role = role;
        employees.first().isPinned = pinnedWithUnread;
        employees.first().unreadCount = pinnedWithUnread ? 12 : 0;
        rig.store.setEmployees(employees);
        auto hub = rig.hub();
        hub->resize(1088, 640);
        hub->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub.get()));
        auto *scroll = hub->rows().first()->parentWidget()->parentWidget()->parentWidget();
        auto *area = qobject_cast<QScrollArea *>(scroll);
        QVERIFY(area);
        for (EmployeeRowButton *row : hub->rows()) {
            if (hovered)
                row->setHovered(true);
        }
        QCoreApplication::processEvents();
        // Every row as high as one with short texts, away from the pointer.
        const int shortRowHeight = hub->rows().last()->sizeHint().height();
        QTRY_COMPARE(area->horizontalScrollBar()->maximum(), 0);
        const int sidebar = int(hub->sidebarWidth());
        for (EmployeeRowButton *row : hub->rows()) {
            const QRect inSidebar(row->mapTo(area->viewport(), QPoint(0, 0)), row->size());
            QVERIFY2(inSidebar.left() >= 0 && inSidebar.right() < area->viewport()->width() && row->width() < sidebar,
                     qPrintable(QStringLiteral("%1: row %2 px wide in a %3 px sidebar")
                                    .arg(row->employee().name)
                                    .arg(row->width())
                                    .arg(sidebar)));
            QVERIFY2(row->height() == shortRowHeight,
                     qPrintable(QStringLiteral("%1: %2 px high, %3 px for a short one")
                                    .arg(row->employee().name)
                                    .arg(row->height())
                                    .arg(shortRowHeight)));
            auto *avatar = row->findChild<EmployeeAvatarView *>();
            QVERIFY(avatar && avatar->isVisible());
            QCOMPARE(avatar->size(), avatar->sizeHint());
            QVERIFY(avatar->geometry().left() >= 0 && avatar->geometry().bottom() < row->height());
        }
        EmployeeRowButton *longRow = nullptr;
        for (EmployeeRowButton *row : hub->rows())
            if (row->employee().id == employees.first().id)
                longRow = row;
        QVERIFY(longRow);
        for (const QString &text : {name, role}) {
            QLabel *label = labelHolding(longRow, text);
            QVERIFY2(label, qPrintable(text));
            QVERIFY(label->geometry().right() < longRow->width());
            const QString shown = drawnText(label);
            if (text.size() > 20) {
                QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
                QVERIFY(text.startsWith(shown.chopped(1)));
                QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
                QCOMPARE(qobject_cast<ElidedLabel *>(label)->shownToolTip(), outsidetext::toolTip(text));
            } else {
                QCOMPARE(shown, text);
            }
        }
    }

    // The conversation's header cuts a long name with "…" and keeps the
    // avatar whole, in the desktop window's page and in the floating chat's.
    void employeeHeaderCutsALongName_data()
    {
        QTest::addColumn<bool>("floating");
        QTest::addColumn<int>("width");
        QTest::newRow("page") << false << 560;
        QTest::newRow("floating chat") << true << 340;
    }
    void employeeHeaderCutsALongName()
    {
        QFETCH(bool, floating);
        QFETCH(int, width);
        HubRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.first().name = kLongEmployeeName;
        employees.first().role = kLongEmployeeRole;
        rig.store.setEmployees(employees);
        rig.store.setSelectedEmployeeId(employees.first().id);
        EmployeeChatPage::Deps d;
        d.store = &rig.store;
        d.chat = rig.chat.get();
        d.avatars = &rig.avatars;
        d.floating = floating;
        EmployeeChatPage page(std::move(d));
        page.resize(width, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        auto *avatar = page.findChild<EmployeeAvatarView *>();
        QVERIFY(avatar && avatar->isVisible());
        QCOMPARE(avatar->size(), avatar->sizeHint());
        QVERIFY(avatar->mapTo(&page, QPoint(0, 0)).x() >= 0);
        QWidget *title = floating ? static_cast<QWidget *>(page.switcherChip()) : page.nameLabel();
        const QString shown = floating ? page.switcherChip()->text() : drawnText(page.nameLabel());
        QVERIFY2(shown.contains(QStringLiteral("…")), qPrintable(shown));
        QVERIFY2(!shown.contains(kLongEmployeeName), qPrintable(shown));
        for (QWidget *w : {title, static_cast<QWidget *>(page.statusLine())}) {
            const QRect box(w->mapTo(&page, QPoint(0, 0)), w->size());
            QVERIFY2(box.left() > avatar->mapTo(&page, QPoint(0, 0)).x() && box.right() < page.width(),
                     qPrintable(QStringLiteral("%1 at %2..%3 in %4")
                                    .arg(w->objectName())
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(width)));
        }
        if (!floating)
            QVERIFY2(page.statusLine()->text().contains(QStringLiteral("…")), qPrintable(page.statusLine()->text()));
        // The composer's hint is one line, cut with "…".
        const QString hint = page.composer()->placeholderText();
        QVERIFY2(hint.endsWith(QStringLiteral("…")) && hint.startsWith(QStringLiteral("Message Maximiliana")),
                 qPrintable(hint));
        QVERIFY(page.composer()->fontMetrics().horizontalAdvance(hint) < page.composer()->viewport()->width());
        // The empty conversation's title and role wrap within the page.
        QTRY_VERIFY(page.showsEmptyState());
        for (QLabel *label : {page.emptyTitle(), page.emptyRole()}) {
            QVERIFY(label->isVisible());
            const QRect box(label->mapTo(&page, QPoint(0, 0)), label->size());
            QVERIFY2(box.left() >= 0 && box.right() < page.width(),
                     qPrintable(QStringLiteral("\"%1\" at %2..%3 in %4")
                                    .arg(label->text())
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(width)));
        }
    }

    // A long employee name and role in a reply's sender header, spaced or
    // unbroken, keep every row, bubble and avatar within the page: the chat
    // page, the employee chat and the floating chat (whose replies carry the
    // name alone). The name is cut with "…".
    void aLongSenderStaysWithinThePage_data()
    {
        QTest::addColumn<QString>("surface");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        const QString unbroken(300, QLatin1Char('N'));
        const QString spacedName = kLongEmployeeName + QLatin1Char(' ') + kLongEmployeeName;
        const QString spacedRole = kLongEmployeeRole + QLatin1Char(' ') + kLongEmployeeRole;
        for (const auto &[surface, width] :
             {std::pair(QStringLiteral("chat page"), 892), std::pair(QStringLiteral("employee chat"), 892),
              std::pair(QStringLiteral("floating chat"), 420)}) {
            QTest::addRow("%s, spaced", qPrintable(surface)) << surface << width << spacedName << spacedRole;
            QTest::addRow("%s, unbroken", qPrintable(surface)) << surface << width << unbroken << unbroken;
        }
    }
    void aLongSenderStaysWithinThePage()
    {
        QFETCH(QString, surface);
        QFETCH(int, width);
        QFETCH(QString, name);
        QFETCH(QString, role);
        HubRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.first().name = name;
        employees.first().role = role;
        rig.store.setEmployees(employees);
        const QString id = employees.first().id;
        rig.store.setSelectedEmployeeId(id);
        const QList<ChatMessage> messages{ChatMessage("user", "Which steps have no owner?"),
                                          ChatMessage("assistant", "Two of them.")};
        rig.store.setMessages(messages, id);
        std::unique_ptr<ChatPageModel> model;
        std::unique_ptr<QWidget> page;
        if (surface == QLatin1String("chat page")) {
            ChatPageModel::Sources s;
            s.chat = rig.chat.get();
            s.history = [messages] { return messages; };
            model = std::make_unique<ChatPageModel>(std::move(s));
            ChatPage::Speaker speaker;
            speaker.selected = [&rig] { return rig.store.selectedEmployee(); };
            speaker.avatars = &rig.avatars;
            page = std::make_unique<ChatPage>(*model, nullptr, std::move(speaker));
        } else {
            EmployeeChatPage::Deps d;
            d.store = &rig.store;
            d.chat = rig.chat.get();
            d.avatars = &rig.avatars;
            d.floating = surface == QLatin1String("floating chat");
            page = std::make_unique<EmployeeChatPage>(std::move(d));
        }
        page->resize(width, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // The reply is shown under its sender's name.
        const auto senderOf = [&page]() -> QLabel * {
            for (ChatMessageRow *row : page->findChildren<ChatMessageRow *>())
                if (row->senderName())
                    return row->senderName();
            for (CompactMessageBubble *bubble : page->findChildren<CompactMessageBubble *>())
                if (bubble->nameLabel())
                    return bubble->nameLabel();
            return nullptr;
        };
        QLabel *sender = nullptr;
        QTRY_VERIFY((sender = senderOf()) && sender->isVisible());
        QCOMPARE(sender->text(), name);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QStringList past = testsupport::pastTheRightEdge(page.get());
        QVERIFY2(past.isEmpty(), qPrintable(past.join(QStringLiteral("; "))));
        const QString shown = drawnText(sender);
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown.left(80)));
    }

    void hubSearchFiltersTheRows()
    {
        HubRig rig;
        auto hub = rig.hub();
        const int all = int(rig.store.employees().size());
        QCOMPARE(hub->rows().size(), all);
        const QString name = rig.store.employees().last().name;
        hub->searchField()->setText(name.left(3).toUpper());
        QVERIFY(hub->rows().size() >= 1 && hub->rows().size() < all);
        hub->searchField()->setText(QStringLiteral("zzzz"));
        QVERIFY(hub->rows().isEmpty());
        QCOMPARE(hub->emptyListLabel()->text(), QStringLiteral("No matches"));
        for (QLabel *label : hub->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(QStringLiteral("not available yet")));
    }

    // A row's click selects its employee and marks it read.
    void hubRowSelectsAndMarksRead()
    {
        HubRig rig;
        QList<AIEmployee> employees = rig.store.employees();
        employees.last().unreadCount = 7;
        rig.store.setEmployees(employees);
        auto hub = rig.hub();
        EmployeeRowButton *row = nullptr;
        for (EmployeeRowButton *r : hub->rows())
            if (r->employee().id == employees.last().id)
                row = r;
        QVERIFY(row);
        QCOMPARE(row->badge()->text(), QStringLiteral("7"));
        Q_EMIT row->tapped();
        QCOMPARE(rig.store.selectedEmployeeId(), std::optional<QString>(employees.last().id));
        QCOMPARE(rig.store.employees().last().unreadCount, 0);
    }

    // The conversation's header and empty state lie on the hub's dark
    // material: their texts are drawn light enough to read there.
    void hubConversationTextsAreReadableOnItsMaterial()
    {
        HubRig rig;
        rig.store.setSelectedEmployeeId(rig.store.employees().first().id);
        MemoryWindowSurfaces surfaces;
        ChatHubView *hub = rig.hub().release(); // the window's from here on
        MaterialBackground window(hub, surfaces, 22);
        window.resize(1000, 640);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        EmployeeChatPage *page = hub->conversation();
        QVERIFY(page);
        QTRY_VERIFY(page->isVisible() && page->showsEmptyState());
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        QDir().mkpath(QStringLiteral("chat-renders"));
        shot.save(QDir::currentPath() + QStringLiteral("/chat-renders/chat-hub.png"));
        const QList<QPair<QString, QLabel *>> texts{{QStringLiteral("name"), page->nameLabel()},
                                                    {QStringLiteral("role and status"), page->statusLine()},
                                                    {QStringLiteral("empty title"), page->emptyTitle()},
                                                    {QStringLiteral("empty role"), page->emptyRole()}};
        for (const auto &[what, label] : texts) {
            QVERIFY2(label && label->isVisible() && !label->text().isEmpty(), qPrintable(what));
            const QRect box(label->mapTo(&window, QPoint(0, 0)), label->size());
            const double seen = drawnContrast(shot, box);
            QVERIFY2(
                seen >= 4.5,
                qPrintable(QStringLiteral("%1 \"%2\": contrast %3").arg(what, label->text()).arg(seen, 0, 'f', 2)));
        }
    }

    void hubPickersShowTheLoadedContexts()
    {
        HubRig rig;
        auto hub = rig.hub();
        const auto items = [](QMenu *menu) {
            QStringList out;
            for (QAction *a : menu->actions())
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->iconText() + (a->isChecked() ? QStringLiteral(" ✓") : QString()));
            return out;
        };
        QCOMPARE(hub->companyTitle(), QStringLiteral("All companies"));
        QCOMPARE(hub->workspaceTitle(), QStringLiteral("Personal"));
        QCOMPARE(items(hub->companyMenu()), QStringList{QStringLiteral("All companies ✓")});
        QVERIFY(items(hub->workspaceMenu()).contains(QStringLiteral("Personal ✓")));
        VantorixContexts c;
        c.companies = {VantorixCompany{"c1", "Alpha", {}, {}}, VantorixCompany{"c2", "Beta", {}, {}},
                       VantorixCompany{"c3", "R&D", {}, {}}};
        c.active_company_id = QStringLiteral("c2");
        hub->applyContexts(c);
        QCOMPARE(hub->companyTitle(), QStringLiteral("Beta"));
        QCOMPARE(hub->workspaceTitle(), QStringLiteral("Personal"));
        // Names as the service gives them ("&" marks no shortcut).
        QCOMPARE(items(hub->companyMenu()),
                 (QStringList{QStringLiteral("All companies"), QStringLiteral("-"), QStringLiteral("Alpha"),
                              QStringLiteral("Beta ✓"), QStringLiteral("R&D")}));
        // Choosing an item moves the check and the title.
        hub->companyMenu()->actions().value(2)->trigger();
        QCOMPARE(hub->companyTitle(), QStringLiteral("Alpha"));
        QCOMPARE(items(hub->companyMenu()).value(2), QStringLiteral("Alpha ✓"));
    }

    // The header's controls as drawn: the red close circle, the pickers as
    // menu buttons with their symbols, no combo box nor text button.
    void hubHeaderControls()
    {
        HubRig rig;
        auto hub = rig.hub();
        hub->resize(900, 600);
        hub->show();
        QVERIFY(QTest::qWaitForWindowExposed(hub.get()));
        for (const QComboBox *box : hub->findChildren<QComboBox *>())
            QVERIFY2(!hub->conversation() || hub->conversation()->isAncestorOf(box), qPrintable(box->objectName()));
        auto *close = hub->findChild<QAbstractButton *>(QStringLiteral("hubClose"));
        QVERIFY(close);
        QCOMPARE(close->toolTip(), QStringLiteral("Close"));
        QCOMPARE(close->accessibleName(), QStringLiteral("Close"));
        QVERIFY(close->text().isEmpty());
        QCOMPARE(close->size(), QSize(12, 12));
        const QImage shot = hub->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect circle(close->mapTo(hub.get(), QPoint(0, 0)), close->size());
        const QColor middle = shot.pixelColor(circle.center());
        QVERIFY2(middle.red() > 180 && middle.green() < 90 && middle.blue() < 90, qPrintable(middle.name()));
        const QColor corner = shot.pixelColor(circle.topLeft());
        QVERIFY2(corner.red() - corner.green() < 60, qPrintable(corner.name())); // a circle, not a square
        for (QPushButton *picker : {hub->workspacePicker(), hub->companyPicker()}) {
            QVERIFY(picker->menu());
            QCOMPARE(picker->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        }
        QCOMPARE(static_cast<ChatPillButton *>(hub->workspacePicker())->look().leading,
                 QStringLiteral("rectangle.3.group"));
        QCOMPARE(static_cast<ChatPillButton *>(hub->companyPicker())->look().leading, QStringLiteral("building.2"));
        QCOMPARE(static_cast<ChatPillButton *>(hub->companyPicker())->look().trailing, QStringLiteral("chevron.down"));
        bool clicked = false;
        ChatHubView::Deps d;
        d.defaults = &rig.defaults;
        d.onClose = [&clicked] { clicked = true; };
        ChatHubView closing(std::move(d));
        closing.findChild<QAbstractButton *>(QStringLiteral("hubClose"))->click();
        QVERIFY(clicked);
    }

    // The employee page's pop-out: the symbol in its 30 by 30 tile, the
    // tooltip "Open desktop sidebar".
    void employeePagePopOut()
    {
        HubRig rig;
        rig.store.setSelectedEmployeeId(rig.store.employees().first().id);
        QStringList popped;
        EmployeeChatPage::Deps d;
        d.store = &rig.store;
        d.chat = rig.chat.get();
        d.avatars = &rig.avatars;
        d.onPopOut = [&popped](const QString &id) { popped << id; };
        EmployeeChatPage page(std::move(d));
        page.resize(720, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QPushButton *pop = page.popOutButton();
        QVERIFY(pop);
        QCOMPARE(pop->toolTip(), QStringLiteral("Open desktop sidebar"));
        QCOMPARE(pop->accessibleName(), QStringLiteral("Open desktop sidebar"));
        QVERIFY(pop->text().isEmpty());
        QCOMPARE(pop->size(), QSize(30, 30));
        QCOMPARE(static_cast<ChatPillButton *>(pop)->look().leading, QStringLiteral("arrow.up.forward.app.fill"));
        QVERIFY(!desktopsymbol::iconName(QStringLiteral("arrow.up.forward.app.fill")).isEmpty());
        pop->click();
        QCOMPARE(popped, QStringList{rig.store.employees().first().id});
    }

    void newEmployeeFormKeys()
    {
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        NewEmployeeSheet sheet({}, avatars, QString());
        QList<AIEmployee> created;
        connect(&sheet, &NewEmployeeSheet::created, this, [&created](const AIEmployee &e) { created << e; });
        QSignalSpy cancelled(&sheet, &NewEmployeeSheet::cancelled);
        QVERIFY(!sheet.createButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Return);
        QCOMPARE(created.size(), 0);
        sheet.nameField()->setText(QStringLiteral("  Maya "));
        sheet.roleField()->setText(QStringLiteral("Support"));
        QVERIFY(sheet.createButton()->isEnabled());
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(created.size(), 0);
        sheet.createButton()->click();
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().name, QStringLiteral("Maya"));
        // Dismissed by its presenter, the form is hidden and takes no further Create or Cancel.
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        sheet.dismiss();
        QVERIFY(!sheet.isVisible());
        sheet.createButton()->click();
        sheet.reject();
        QCOMPARE(created.size(), 1);
        QCOMPARE(cancelled.size(), 1);
    }

    // The window's own close (its title bar) and Escape ask the presenter;
    // dismissing from there ends the dialog instead of leaving it open.
    void newEmployeeFormClosesThroughItsPresenter()
    {
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        NewEmployeeSheet sheet({}, avatars, QString());
        connect(&sheet, &NewEmployeeSheet::cancelled, &sheet, [&sheet] { sheet.dismiss(); });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.close());
        QVERIFY(!sheet.isVisible());
        QVERIFY(sheet.isDismissed());
    }

    // The form's column fits its width: no horizontal scrolling, every field
    // and the six avatar cells of a row inside the form, even with a long
    // name in "Refers to".
    void newEmployeeFormFitsItsWidth()
    {
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        AIEmployee longNamed = AIEmployee::defaultRoster().first();
        longNamed.name = QString(60, QLatin1Char('W'));
        longNamed.role = QString(60, QLatin1Char('M'));
        NewEmployeeSheet sheet({longNamed}, avatars, QString());
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto *scroll = sheet.findChild<QScrollArea *>();
        QVERIFY(scroll);
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY2(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width(),
                 qPrintable(QString::number(scroll->widget()->minimumSizeHint().width())));
        QCOMPARE(sheet.avatarCells().size(), 12);
        for (QWidget *field : QList<QWidget *>{sheet.nameField(), sheet.roleField(), sheet.refersTo()}) {
            const QRect inForm(field->mapTo(&sheet, QPoint(0, 0)), field->size());
            QVERIFY2(sheet.rect().contains(inForm), qPrintable(field->objectName()));
        }
        const QWidget *lastCell = sheet.avatarCells().at(5)->parentWidget();
        QVERIFY(lastCell->mapTo(&sheet, QPoint(lastCell->width(), 0)).x() <= sheet.width());
    }

    // A tool card opens with a click on its header and stays open when the
    // chat page makes its rows again (the reply grew).
    void toolCardOpensAndStaysOpen()
    {
        CountingAgentRuns agent;
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [] { return true; };
        c.agent = &agent;
        EmployeeTextChat chat(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = &chat;
        ChatPageModel model(std::move(s));
        ChatPage page(model);
        page.resize(700, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.chips().first()->click();
        QVERIFY(agent.last.onToolStart);
        AgentToolCall call;
        call.id = QStringLiteral("tool-1");
        call.name = QStringLiteral("read_file");
        call.input = QJsonObject{{QStringLiteral("path"), QStringLiteral("/tmp/notes.txt")}};
        call.status = AgentToolCall::Status::Executing;
        agent.last.onToolStart(call);
        agent.last.onToolStatus(call.id, AgentToolCall::Status::Completed, QStringLiteral("three notes"));
        ToolCallCard *card = nullptr;
        QTRY_VERIFY((card = page.findChild<ToolCallCard *>()) && card->toolCall().result.has_value());
        QTRY_VERIFY(card->isVisible());
        QVERIFY(!card->resultView()->isVisible());
        QTest::mouseClick(card->header(), Qt::LeftButton, {}, card->header()->rect().center());
        QVERIFY(card->isExpanded());
        QVERIFY(card->resultView()->isVisible());
        QCOMPARE(card->resultView()->toPlainText(), QStringLiteral("three notes"));
        // A click on the title label lands on the header too: it closes again, then opens.
        QTest::mouseClick(card->title(), Qt::LeftButton, {}, card->title()->rect().center());
        QVERIFY(!card->isExpanded());
        QTest::mouseClick(card->header(), Qt::LeftButton, {}, card->header()->rect().center());
        const QPointer<ToolCallCard> before(card);
        agent.last.onDelta(QStringLiteral("Three notes found."));
        QTRY_VERIFY(!before);
        card = page.findChild<ToolCallCard *>();
        QVERIFY(card);
        QVERIFY(card->isExpanded());
        QTRY_VERIFY(card->resultView()->isVisible());
    }

    // The side, the speaker and the header of a row by its role: only
    // "user" is the user's; only "assistant" wears the selected employee.
    void messageRowsByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("users");
        QTest::addColumn<bool>("speaks");
        QTest::newRow("user") << "user" << true << false;
        QTest::newRow("assistant") << "assistant" << false << true;
        QTest::newRow("system") << "system" << false << false;
        QTest::newRow("User (another case)") << "User" << false << false;
    }
    void messageRowsByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, users);
        QFETCH(bool, speaks);
        const AIEmployee sofia = AIEmployee::defaultRoster().first();
        QCOMPARE(chatrows::isUsersMessage(role), users);
        const std::optional<AIEmployee> speaker = chatrows::speakerOf(role, sofia);
        QCOMPARE(speaker.has_value(), speaks);
        QCOMPARE(chatrows::senderHeader(role, speaker).has_value(), speaks);

        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        ChatMessage message(role, QStringLiteral("Tree **done**."));
        message.timestamp = QDateTime(QDate(2026, 3, 4), QTime(14, 5));
        QWidget host;
        host.resize(700, 200);
        auto *row = new ChatMessageRow(message, speaker, &avatars, QString(), &host);
        row->setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        row->resize(700, row->sizeHint().height());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(row->isUsers(), users);
        // A reply's markdown is drawn, never shown as its marks.
        QCOMPARE(row->markdown() != nullptr, !users);
        const QList<QLabel *> labels = row->findChildren<QLabel *>();
        for (QLabel *label : labels)
            QVERIFY2(users || !label->text().contains(QStringLiteral("**")), qPrintable(label->text()));
        // The user's bubble on the right half, everyone else's on the left.
        const int middle = row->bubble()->mapTo(row, row->bubble()->rect().center()).x();
        QVERIFY2(users ? middle > row->width() / 2 : middle < row->width() / 2, qPrintable(QString::number(middle)));
        QCOMPARE(row->senderName() != nullptr, speaks);
        if (speaks)
            QCOMPARE(row->senderName()->text(), sofia.name);
        // Copy and the time only while the pointer is over the row.
        QEvent away(QEvent::Leave);
        QCoreApplication::sendEvent(row, &away);
        QVERIFY(!row->hoverActions()->isVisible());
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(row, &enter);
        QVERIFY(row->hoverActions()->isVisible());
        QVERIFY(row->copyButton()->isVisible());
        QVERIFY2(row->timeLabel()->text().contains(QStringLiteral("14:05")), qPrintable(row->timeLabel()->text()));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(row, &leave);
        QVERIFY(!row->hoverActions()->isVisible());
    }

    // A long message wraps inside its bubble, which grows to hold every line:
    // nothing of it is cut when the row is narrower than its text.
    void longMessageWrapsWholeInItsBubble_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("user") << "user";
        QTest::newRow("assistant") << "assistant";
    }
    void longMessageWrapsWholeInItsBubble()
    {
        QFETCH(QString, role);
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        const ChatMessage message(role,
                                  QStringLiteral("Could you look over the launch checklist and tell me which "
                                                 "steps still have no owner before Friday?"));
        QWidget host;
        auto *column = new QVBoxLayout(&host);
        auto *row = new ChatMessageRow(message, AIEmployee::defaultRoster().first(), &avatars, QString(), &host);
        column->addWidget(row);
        column->addStretch(1);
        host.resize(520, 400);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCoreApplication::processEvents();
        QWidget *content = row->bubble()->content();
        // Narrower than the text: it wraps.
        QVERIFY2(content->width() < content->fontMetrics().horizontalAdvance(message.content),
                 qPrintable(QString::number(content->width())));
        const int needed = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                        : content->sizeHint().height();
        QVERIFY2(content->height() >= needed,
                 qPrintable(QStringLiteral("%1 high, %2 needed").arg(content->height()).arg(needed)));
        QVERIFY(content->height() > 2 * content->fontMetrics().height());
        const QRect inRow(content->mapTo(row, QPoint(0, 0)), content->size());
        QVERIFY(row->rect().contains(inRow));
        QVERIFY(row->bubble()->geometry().contains(content->geometry().translated(row->bubble()->pos())));
    }

    // The chat page as drawn: the empty page's emblem in the accent, each
    // chip's symbol in the accent before its title and the arrow at its far
    // end, the header's agent switch in the accent while on (not while off)
    // and its new-conversation button a symbol, not a character.
    void chatPageIsDrawnWithItsSymbols()
    {
        CountingAgentRuns agent;
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [] { return true; };
        c.agent = &agent;
        EmployeeTextChat chat(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = &chat;
        ChatPageModel model(std::move(s));
        ChatPage page(model);
        page.resize(900, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Blue well above red: the accent (0.14, 0.45, 0.95) and light cyan, at any opacity that shows.
        const auto accentPixels = [](const QImage &image, const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor px = image.pixelColor(x, y);
                    n += px.blue() - px.red() > 70 ? 1 : 0;
                }
            return n;
        };
        const auto image = [](QWidget *w) { return w->grab().toImage().scaled(w->size()); };

        auto *emblem = page.findChild<QWidget *>(QStringLiteral("chatEmblem"));
        QVERIFY(emblem && emblem->isVisible());
        QCOMPARE(emblem->size(), QSize(80, 80));
        QVERIFY(accentPixels(image(emblem), QRect(28, 28, 24, 24)) > 40); // the symbol in the round's middle

        QCOMPARE(page.chips().size(), 4);
        for (auto *chip : page.chips()) {
            const QImage drawn = image(chip);
            const QString name = chip->accessibleName();
            QVERIFY2(chip->width() > 200, qPrintable(name));
            QVERIFY2(accentPixels(drawn, QRect(14, 0, 20, drawn.height())) > 10, qPrintable(name));
            QVERIFY2(drawn.pixelColor(drawn.width() - 20, drawn.height() / 2) != drawn.pixelColor(drawn.width() / 2, 3),
                     qPrintable(name)); // the arrow at the far end
        }

        auto *fresh = page.findChild<QToolButton *>(QStringLiteral("newConversation"));
        QVERIFY(fresh);
        QVERIFY(fresh->text().isEmpty() || fresh->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY(accentPixels(image(fresh), fresh->rect()) > 20);

        auto *agentSwitch = page.findChild<QAbstractButton *>(QStringLiteral("agentSwitch"));
        QVERIFY(agentSwitch);
        QVERIFY(accentPixels(image(agentSwitch), agentSwitch->rect()) > 20);
        agentSwitch->click();
        QTRY_VERIFY(!model.agentModeEnabled());
        QTRY_COMPARE(accentPixels(image(agentSwitch), agentSwitch->rect()), 0);
    }

    // An agent reply's tool cards lie inside the page's column, 32 from each side.
    void toolCardsSitInsideThePageColumn()
    {
        CountingAgentRuns agent;
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [] { return true; };
        c.agent = &agent;
        EmployeeTextChat chat(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = &chat;
        ChatPageModel model(std::move(s));
        ChatPage page(model);
        page.resize(800, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.chips().first()->click();
        QVERIFY(agent.last.onToolStart);
        AgentToolCall call;
        call.id = QStringLiteral("tool-1");
        call.name = QStringLiteral("read_file");
        call.input = QJsonObject{{QStringLiteral("path"), QStringLiteral("/tmp/notes.txt")}};
        call.status = AgentToolCall::Status::Executing;
        agent.last.onToolStart(call);
        ToolCallCard *card = nullptr;
        QTRY_VERIFY((card = page.findChild<ToolCallCard *>()) && card->isVisible());
        QTRY_VERIFY(card->width() > 0);
        const QRect inPage(card->mapTo(&page, QPoint(0, 0)), card->size());
        const int scrollBar = page.width() - page.messageList()->width();
        QVERIFY2(inPage.left() >= 32, qPrintable(QString::number(inPage.left())));
        QVERIFY2(inPage.right() < page.width() - 32 - scrollBar + 1, qPrintable(QString::number(inPage.right())));
    }

    void chatPageChipsAndSendButton()
    {
        CountingAgentRuns agent;
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [] { return true; };
        c.agent = &agent;
        EmployeeTextChat chat(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = &chat;
        ChatPageModel model(std::move(s));
        ChatPage page(model);
        QVERIFY(page.showsEmptyState());
        QCOMPARE(page.chips().size(), 4);
        QVERIFY(!page.sendButton()->isEnabled());
        page.composer()->setPlainText(QStringLiteral("   "));
        QVERIFY(!page.sendButton()->isEnabled());
        page.chips().first()->click();
        QCOMPARE(agent.prompts, QStringList{QStringLiteral("Explain quantum computing in simple terms")});
        QVERIFY(page.composer()->toPlainText().isEmpty());
        QTRY_VERIFY(!page.showsEmptyState());
        // Return sends while a reply still grows.
        page.composer()->setPlainText(QStringLiteral("more"));
        QTest::keyClick(page.composer(), Qt::Key_Return);
        QCOMPARE(agent.prompts.size(), 2);
    }
};

VANTORIX_TEST(ChatViewsWidgetsTest)
#include "tst_ChatViewsWidgets.moc"
