// The hover inspector's element query over trees in memory: the descent to
// the smallest element under the point (equal areas: the later child; the
// depth limit), the fields read one by one with their fallbacks, the window
// title walk, and a hit test that finds nothing.

#include "screencontext/HoverElementQuery.h"

#include "platform/desktop/memory/MemoryAccessibleTree.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QTest>

using Node = MemoryAccessibleTree::NodePtr;

namespace {
constexpr qint64 kInspectedPid = 55;

Node framedGroup(const Node &parent, QRectF frame, const QString &title = {})
{
    Node n = MemoryAccessibleTree::addChild(parent, {{QStringLiteral("AXRole"), QStringLiteral("AXGroup")}});
    n->frame = frame;
    if (!title.isEmpty())
        n->attributes.insert(QStringLiteral("AXTitle"), title);
    return n;
}
} // namespace

class HoverElementQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void deepestElement()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kInspectedPid, {{QStringLiteral("AXTitle"), QStringLiteral("Main")}});
        window->frame = QRectF(0, 0, 800, 600);
        Node big = framedGroup(window, QRectF(0, 0, 400, 400), QStringLiteral("big"));
        framedGroup(window, QRectF(500, 0, 10, 10), QStringLiteral("elsewhere"));
        framedGroup(big, QRectF(10, 10, 100, 100), QStringLiteral("first equal"));
        Node later = framedGroup(big, QRectF(20, 20, 100, 100), QStringLiteral("later equal"));
        const QPointF point(50, 50);
        QCOMPARE(hoverquery::deepestElement(tree, window, point, 8), NodeRef(later));
        QCOMPARE(hoverquery::deepestElement(tree, window, point, 1), NodeRef(big));
        QCOMPARE(hoverquery::deepestElement(tree, window, point, 0), NodeRef(window));
        QCOMPARE(hoverquery::deepestElement(tree, window, QPointF(700, 500), 8), NodeRef(window));
        // A child without a frame is skipped.
        later->frame.reset();
        QCOMPARE(tree.text(hoverquery::deepestElement(tree, window, point, 8), QStringLiteral("AXTitle")),
                 std::optional<QString>(QStringLiteral("first equal")));
    }

    void fieldsAndFallbacks()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kInspectedPid,
                                     {{QStringLiteral("AXTitle"), QStringLiteral("Editor — notes.txt")}});
        window->frame = QRectF(0, 0, 800, 600);
        Node field = MemoryAccessibleTree::addChild(window,
                                                    {{QStringLiteral("AXRole"), QStringLiteral("AXTextField")},
                                                     {QStringLiteral("AXValue"), QStringLiteral("draft")},
                                                     {QStringLiteral("AXTitle"), QString()}});
        field->frame = QRectF(10.5, 20, 300, 24);
        const auto info = hoverquery::inspectElement(tree, kInspectedPid, QPointF(20, 30));
        QVERIFY(info);
        QCOMPARE(info->role, QStringLiteral("AXTextField"));
        QCOMPARE(info->value, std::optional<QString>(QStringLiteral("draft")));
        QCOMPARE(info->title, std::nullopt); // empty text: nothing
        QCOMPARE(info->axFrame, QRectF(10.5, 20, 300, 24));
        QCOMPARE(info->parentRole, std::optional<QString>(QStringLiteral("AXWindow")));
        QCOMPARE(info->childrenCount, 0);
        QCOMPARE(info->windowTitle, std::optional<QString>(QStringLiteral("Editor — notes.txt")));
        // A child without a frame is never descended into; a password field's
        // value is never read; no role: "AXUnknown".
        field->secure = true;
        field->frame.reset();
        field->attributes.remove(QStringLiteral("AXRole"));
        const auto hidden = hoverquery::inspectElement(tree, kInspectedPid, QPointF(20, 30));
        QVERIFY(hidden);
        QCOMPARE(hidden->role, QStringLiteral("AXWindow")); // the field has no frame: the window is inspected
        field->frame = QRectF(10, 20, 300, 24);
        const auto secure = hoverquery::inspectElement(tree, kInspectedPid, QPointF(20, 30));
        QCOMPARE(secure->role, QStringLiteral("AXUnknown"));
        QCOMPARE(secure->value, std::nullopt);
        QCOMPARE(hoverquery::inspectElement(tree, kInspectedPid, QPointF(900, 900)), std::nullopt);
    }

    // The element's other fields: texts, states (absent when unreadable),
    // actions, every attribute with its value shown; the frame falls back
    // to the query point with no size.
    void otherFieldsAndAttributes()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kInspectedPid, {{QStringLiteral("AXTitle"), QStringLiteral("Form")}});
        window->frame = QRectF(0, 0, 800, 600);
        Node field = MemoryAccessibleTree::addChild(
            window,
            {{QStringLiteral("AXRole"), QStringLiteral("AXTextField")},
             {QStringLiteral("AXIdentifier"), QStringLiteral("email")},
             {QStringLiteral("AXPlaceholderValue"), QStringLiteral("you@example.com")},
             {QStringLiteral("AXHelp"), QStringLiteral("Your address")},
             {QStringLiteral("AXSubrole"), QString()},
             {QStringLiteral("AXValue"), QStringLiteral("ona@")}});
        field->frame = QRectF(10.9, 20.2, 300.7, 24.1);
        field->flags = {{QStringLiteral("AXEnabled"), true}, {QStringLiteral("AXFocused"), false}};
        field->actions = {QStringLiteral("activate"), QStringLiteral("SetFocus")};
        AccessibleValue range;
        range.kind = AccessibleValue::Kind::Range;
        range.location = 2;
        range.length = 1;
        field->otherAttributes = {{QStringLiteral("AXSelectedTextRange"), range}};
        MemoryAccessibleTree::addChild(field, {{QStringLiteral("AXRole"), QStringLiteral("AXStaticText")}});

        const auto info = hoverquery::inspectElement(tree, kInspectedPid, QPointF(20, 30));
        QVERIFY(info);
        QCOMPARE(info->identifier, std::optional<QString>(QStringLiteral("email")));
        QCOMPARE(info->placeholder, std::optional<QString>(QStringLiteral("you@example.com")));
        QCOMPARE(info->help, std::optional<QString>(QStringLiteral("Your address")));
        QCOMPARE(info->subrole, std::nullopt); // empty text
        QCOMPARE(info->url, std::nullopt);
        QCOMPARE(info->enabled, std::optional<bool>(true));
        QCOMPARE(info->focused, std::optional<bool>(false));
        QCOMPARE(info->selected, std::nullopt);
        QCOMPARE(info->actions, (QStringList{"activate", "SetFocus"}));
        QCOMPARE(info->childrenCount, 1);
        const QList<std::pair<QString, QString>> attributes = {
            {"AXHelp", "Your address"},
            {"AXIdentifier", "email"},
            {"AXPlaceholderValue", "you@example.com"},
            {"AXRole", "AXTextField"},
            {"AXSubrole", ""}, // a present value whose text is empty stays
            {"AXValue", "ona@"},
            {"AXEnabled", "true"},
            {"AXFocused", "false"},
            {"AXPosition", "(10, 20)"},
            {"AXSize", "300×24"},
            {"AXChildren", "[1 item]"},
            {"AXParent", "<AXUIElement: AXWindow>"},
            {"AXSelectedTextRange", "{loc:2, len:1}"},
        };
        QCOMPARE(info->allAttributes, attributes);

        // A password field's value is among neither the fields nor the attributes.
        field->secure = true;
        const auto secure = hoverquery::inspectElement(tree, kInspectedPid, QPointF(20, 30));
        QCOMPARE(secure->value, std::nullopt);
        for (const auto &[name, value] : secure->allAttributes)
            QVERIFY2(!value.contains(QStringLiteral("ona@")), qPrintable(name));

        // The hit window's frame cannot be read: the query point, no size.
        Node unreadable = tree.addWindow(kInspectedPid, {});
        unreadable->frame = QRectF(400, 400, 100, 100);
        unreadable->frameReadable = false;
        const auto noFrame = hoverquery::inspectElement(tree, kInspectedPid, QPointF(405.5, 406));
        QVERIFY(noFrame);
        QCOMPARE(noFrame->axFrame, QRectF(405.5, 406, 0, 0));
        QCOMPARE(noFrame->role, QStringLiteral("AXWindow"));
    }
};

VANTORIX_TEST(HoverElementQueryTest)
#include "tst_HoverElementQuery.moc"
