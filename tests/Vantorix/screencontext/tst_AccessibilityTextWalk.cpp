// The accessibility walk over trees in memory: the depth limit, a browser's
// utility windows and interface words, text under a web area read twice, the
// blank lines between windows, a password field's text never read, a tree
// that stops answering, and the recognised-text filter.

#include "screencontext/AccessibilityTextWalk.h"

#include "platform/desktop/memory/MemoryAccessibleTree.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QTest>

using Node = MemoryAccessibleTree::NodePtr;
using Attributes = QMap<QString, QString>;

namespace {
constexpr qint64 kPid = 77;

Attributes valued(const QString &role, const QString &value)
{
    return {{QStringLiteral("AXRole"), role}, {QStringLiteral("AXValue"), value}};
}
} // namespace

class AccessibilityTextWalkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void depthLimit_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<bool>("read");
        QTest::newRow("19 below the window") << 19 << true;
        QTest::newRow("20 below the window") << 20 << false;
    }
    void depthLimit()
    {
        QFETCH(int, levels);
        QFETCH(bool, read);
        MemoryAccessibleTree tree;
        Node node = tree.addWindow(kPid, {});
        for (int i = 0; i < levels; ++i)
            node = MemoryAccessibleTree::addChild(node, {{QStringLiteral("AXRole"), QStringLiteral("AXUnknown")}});
        node->attributes.insert(QStringLiteral("AXValue"), QStringLiteral("deep"));
        const auto text = textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor"));
        QCOMPARE(text, read ? std::optional<QString>(QStringLiteral("deep")) : std::nullopt);
    }

    void browserFilters_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("windowTitle");
        QTest::addColumn<QString>("fieldValue");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("browser skips a DevTools window") << "Firefox"
                                                         << "DevTools - example.org"
                                                         << "page text" << std::optional<QString>();
        QTest::newRow("other application walks it")
            << "Editor"
            << "DevTools - example.org"
            << "page text" << std::optional<QString>("page text DevTools - example.org");
        QTest::newRow("browser drops a value holding Search") << "Firefox"
                                                              << "Page"
                                                              << "Search the web" << std::optional<QString>("Page");
        QTest::newRow("other application keeps it")
            << "Editor"
            << "Page"
            << "Search the web" << std::optional<QString>("Search the web Page");
        QTest::newRow("Arc inside a longer name is a browser") << "Searchlight Archive"
                                                               << "Page"
                                                               << "Go Back" << std::optional<QString>("Page");
        QTest::newRow("a single space stays") << "Editor"
                                              << "Page"
                                              << " " << std::optional<QString>("  Page");
    }
    void browserFilters()
    {
        QFETCH(QString, app);
        QFETCH(QString, windowTitle);
        QFETCH(QString, fieldValue);
        QFETCH(std::optional<QString>, expected);
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kPid, {{QStringLiteral("AXTitle"), windowTitle}});
        // The window's own value comes first, then its title, then its children.
        window->attributes.insert(QStringLiteral("AXValue"), fieldValue);
        QCOMPARE(textwalk::accessibilityText(tree, kPid, app), expected);
    }

    void webAreaReadTwice()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kPid, {});
        Node web = MemoryAccessibleTree::addChild(window, {{QStringLiteral("AXRole"), QStringLiteral("AXWebArea")}});
        MemoryAccessibleTree::addChild(web, valued(QStringLiteral("AXStaticText"), QStringLiteral("one")));
        MemoryAccessibleTree::addChild(web, valued(QStringLiteral("AXStaticText"), QStringLiteral("two")));
        QCOMPARE(textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor")), QStringLiteral("one\ntwo one two"));
    }

    void windowsSeparatedByBlankLines()
    {
        MemoryAccessibleTree tree;
        for (const QString &text : {QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")}) {
            Node w = tree.addWindow(kPid, {});
            if (!text.isEmpty())
                w->attributes.insert(QStringLiteral("AXTitle"), text);
        }
        QCOMPARE(textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor")), QStringLiteral("a\n\nb\n\nc"));
    }

    void passwordTextNeverRead()
    {
        MemoryAccessibleTree tree;
        Node window = tree.addWindow(kPid, {{QStringLiteral("AXTitle"), QStringLiteral("Sign in")}});
        Node field = MemoryAccessibleTree::addChild(window,
                                                    valued(QStringLiteral("AXTextField"), QStringLiteral("hunter2")));
        field->attributes.insert(QStringLiteral("AXSelectedText"), QStringLiteral("hunter"));
        field->attributes.insert(QStringLiteral("AXTitle"), QStringLiteral("Password"));
        field->secure = true;
        QCOMPARE(textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor")), QStringLiteral("Sign in Password"));
    }

    void unreadableAndStalledTrees()
    {
        MemoryAccessibleTree tree;
        QCOMPARE(textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor")), std::nullopt); // not on the bus
        Node window = tree.addWindow(kPid, {{QStringLiteral("AXTitle"), QStringLiteral("Main")}});
        Node stuck = MemoryAccessibleTree::addChild(window,
                                                    valued(QStringLiteral("AXStaticText"), QStringLiteral("x")));
        stuck->stalls = true;
        MemoryAccessibleTree::addChild(window, valued(QStringLiteral("AXStaticText"), QStringLiteral("after")));
        QCOMPARE(textwalk::accessibilityText(tree, kPid, QStringLiteral("Editor")), std::nullopt);
        QVERIFY(tree.stalled());
    }

    void cleanOCRText_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("browser drops blank and interface lines")
            << "Firefox"
            << "Title\n\n  Reload  \n   leading words\nnew tab here"
            << "Title\n   leading words";
        QTest::newRow("browser keeps the later interface words") << "Firefox"
                                                                 << "Menu\nMore"
                                                                 << "Menu\nMore";
        QTest::newRow("other application unchanged") << "Editor"
                                                     << "a\n\n  Reload\n"
                                                     << "a\n\n  Reload\n";
    }
    void cleanOCRText()
    {
        QFETCH(QString, app);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(textwalk::cleanOCRText(text, app), expected);
    }
};

VANTORIX_TEST(AccessibilityTextWalkTest)
#include "tst_AccessibilityTextWalk.moc"
