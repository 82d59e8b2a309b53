// The floating chat's pieces offscreen: a message's compact bubble by its
// role (the user's own on the accent at the right, a reply on the faint fill
// at the left under the employee's name and beside its avatar, a long text
// wrapping with 30 points left free) and the employee switcher (display
// order, check mark, dividers, a click reported once).

#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/ChatBubble.h"
#include "chatviews/views/CompactMessageBubble.h"
#include "chatviews/views/EmployeeAvatarView.h"
#include "chatviews/views/EmployeeSwitcherPopover.h"
#include "chatviews/views/EmployeeSwitcherRow.h"
#include "chatviews/views/MarkdownContentView.h"

#include "chat/AvatarImageCache.h"
#include "chat/EmployeeChatStore.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

AIEmployee switcherEmployee(const QString &id, const QString &name, bool pinned = false)
{
    AIEmployee e;
    e.id = id;
    e.name = name;
    e.role = QStringLiteral("Role of ") + name;
    e.accentHex = QStringLiteral("#10B981");
    e.isPinned = pinned;
    return e;
}

struct BubbleRig {
    AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
    const QColor accent = QColor(16, 185, 129);
    std::unique_ptr<CompactMessageBubble> bubble(const QString &role, const QString &text,
                                                 const std::optional<AIEmployee> &employee)
    {
        return std::make_unique<CompactMessageBubble>(ChatMessage(role, text), accent, employee, avatars,
                                                      QStringLiteral("https://web.example"));
    }
};

} // namespace

class FloatingChatBubblesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bubbleByRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("withEmployee");
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("nameShown");
        QTest::newRow("user") << "user" << true << true << false;
        QTest::newRow("assistant") << "assistant" << true << false << true;
        QTest::newRow("User differs in case: a reply") << "User" << true << false << true;
        QTest::newRow("reply without employee") << "assistant" << false << false << false;
    }
    void bubbleByRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, withEmployee);
        QFETCH(bool, own);
        QFETCH(bool, nameShown);
        BubbleRig rig;
        const std::optional<AIEmployee> ada = withEmployee ? std::optional<AIEmployee>(switcherEmployee("a", "Ada"))
                                                           : std::nullopt;
        auto bubble = rig.bubble(role, QStringLiteral("Short **text**"), ada);
        bubble->resize(320, bubble->heightForWidth(320) > 0 ? bubble->heightForWidth(320) : 80);
        bubble->show();
        QVERIFY(QTest::qWaitForWindowExposed(bubble.get()));
        QCOMPARE(bubble->isOwn(), own);
        const ChatBubble::Look &look = bubble->bubble()->look();
        QCOMPARE(look.radius, 14.0);
        QCOMPARE(look.padding, QMargins(12, 8, 12, 8));
        if (own) {
            // White plain text on the accent's gradient, at the right edge.
            QCOMPARE(look.fill, rig.accent);
            QCOMPARE(look.fillEnd.rgb(), rig.accent.rgb());
            QVERIFY(qAbs(look.fillEnd.alphaF() - 0.85) < 0.01);
            auto *label = qobject_cast<QLabel *>(bubble->bubble()->content());
            QVERIFY(label);
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
            QCOMPARE(bubble->bubble()->geometry().right(), bubble->width() - 1);
            QVERIFY(!bubble->avatar());
        } else {
            QVERIFY(qobject_cast<MarkdownContentView *>(bubble->bubble()->content()));
            QCOMPARE(look.fill, QColor(255, 255, 255, 15));
            QVERIFY(!look.fillEnd.isValid());
            QCOMPARE(bool(bubble->avatar()), withEmployee);
            const int left = bubble->bubble()->mapTo(bubble.get(), QPoint(0, 0)).x();
            QCOMPARE(left, withEmployee ? bubble->avatar()->geometry().right() + 1 + 6 : 0);
            if (withEmployee)
                QVERIFY(bubble->avatar()->geometry().top() >= 2);
        }
        QCOMPARE(bool(bubble->nameLabel()), nameShown);
        if (nameShown)
            QCOMPARE(bubble->nameLabel()->text(), QStringLiteral("Ada"));
    }

    // A long message of the user wraps inside its bubble and leaves 30
    // points free on the left.
    void longUserMessageWraps()
    {
        BubbleRig rig;
        const QString text = QStringLiteral("word ").repeated(120).trimmed();
        auto bubble = rig.bubble(QStringLiteral("user"), text, switcherEmployee("a", "Ada"));
        const int width = 300;
        bubble->resize(width, bubble->heightForWidth(width));
        bubble->show();
        QVERIFY(QTest::qWaitForWindowExposed(bubble.get()));
        const QRect inRow(bubble->bubble()->mapTo(bubble.get(), QPoint(0, 0)), bubble->bubble()->size());
        QVERIFY2(inRow.left() >= CompactMessageBubble::kFreeSpace, qPrintable(QString::number(inRow.left())));
        QVERIFY(inRow.right() < width);
        const auto *label = qobject_cast<QLabel *>(bubble->bubble()->content());
        QVERIFY2(label->height() > 3 * label->fontMetrics().lineSpacing(),
                 qPrintable(QStringLiteral("label %1x%2, bubble %3x%4, row %5x%6")
                                .arg(label->width())
                                .arg(label->height())
                                .arg(inRow.width())
                                .arg(inRow.height())
                                .arg(bubble->width())
                                .arg(bubble->height())));
    }

    void switcherLines_data()
    {
        QTest::addColumn<QStringList>("ids"); // ids in the store's order, "+" when pinned
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<QStringList>("lines"); // id, "*" when checked, "|" after a divider
        QTest::newRow("pinned first, divider between") << QStringList{"b", "a+"} << "b" << QStringList{"a", "|", "b*"};
        QTest::newRow("one employee, no divider") << QStringList{"a"} << "a" << QStringList{"a*"};
        QTest::newRow("nothing selected") << QStringList{"a+", "b"} << "" << QStringList{"a", "|", "b"};
    }
    void switcherLines()
    {
        QFETCH(QStringList, ids);
        QList<AIEmployee> employees;
        for (const QString &id : ids)
            employees << switcherEmployee(id.left(1), id.left(1).toUpper() + "nn", id.endsWith('+'));
        QFETCH(QString, selected);
        QFETCH(QStringList, lines);
        const std::optional<QString> id = selected.isEmpty() ? std::nullopt : std::optional<QString>(selected);
        QStringList shown;
        for (const employeechat::SwitcherLine &line : employeechat::switcherLines(employees, id)) {
            shown << line.employee.id + (line.selected ? "*" : "");
            if (line.dividerAfter)
                shown << "|";
        }
        QCOMPARE(shown, lines);

        // The popover draws the same, 240 points wide.
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        store.setEmployees(employees);
        if (id)
            store.setSelectedEmployeeId(*id);
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        EmployeeSwitcherPopover popover(store, avatars, QStringLiteral("https://web.example"));
        QCOMPARE(popover.width(), EmployeeSwitcherPopover::kWidth);
        QStringList rows;
        for (EmployeeSwitcherRow *row : popover.rows())
            rows << row->employee().id + (row->showsCheckMark() ? "*" : "");
        QStringList withoutDividers = lines;
        withoutDividers.removeAll("|");
        QCOMPARE(rows, withoutDividers);
        QCOMPARE(popover.dividerCount(), int(lines.count("|")));
    }

    // A click reports its employee once; the popover selects nothing itself.
    // The pointer over a line lights it; the check mark stays as it was.
    void switcherClickAndHover()
    {
        ManualClock clock;
        EmployeeChatStore store{QString(), clock, clock};
        store.setEmployees({switcherEmployee("a", "Ann", true), switcherEmployee("b", "Bea")});
        store.setSelectedEmployeeId(QStringLiteral("a"));
        AvatarImageCache avatars{[](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); }};
        EmployeeSwitcherPopover popover(store, avatars, QStringLiteral("https://web.example"));
        QSignalSpy chosen(&popover, &EmployeeSwitcherPopover::selected);
        popover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        EmployeeSwitcherRow *bea = popover.rows().at(1);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(bea, &enter);
        QVERIFY(bea->isHovered());
        QVERIFY(!bea->showsCheckMark());
        QTest::mouseClick(bea, Qt::LeftButton, {}, bea->rect().center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("b"));
        QCOMPARE(store.selectedEmployeeId(), std::optional<QString>(QStringLiteral("a")));
    }
};

VANTORIX_TEST(FloatingChatBubblesTest)
#include "tst_FloatingChatBubbles.moc"
