// The article finder over a browser's accessibility tree in memory: the
// larger of two web documents, an article beside a short aside, the main
// landmark when there is no article, too few words, the first of equal
// counts, the 15-second cache (with a fresh view), the page keyed by its
// title, the counting budget, and the text read from the first visible line
// once the reader has scrolled into the article.

#include "Lectorine/engine/ScreenArticle.h"
#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryAccessibleTree.h"

#include "support/TestRunner.h"

#include <QTest>

namespace {

using Node = MemoryAccessibleTree::NodePtr;
constexpr qint64 kBrowserPid = 42;

QString wordsText(int count, const QString &word = QStringLiteral("word"))
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << word + QString::number(i);
    return words.join(QLatin1Char(' '));
}

// Reads of an article's text that cost time on the hand-driven clock.
class SlowTree : public MemoryAccessibleTree {
public:
    ManualClock *clock = nullptr;
    qint64 msPerText = 0;
    std::optional<QString> text(const NodeRef &node, const QString &attribute) override
    {
        if (clock && attribute == QLatin1String("AXValue"))
            clock->advance(msPerText);
        return MemoryAccessibleTree::text(node, attribute);
    }
};

struct BrowserPage {
    ManualClock clock;
    SlowTree tree;
    ScreenArticle finder{clock};
    Node window;
    Node web;

    explicit BrowserPage(const QString &url = QStringLiteral("https://example.org/story"))
    {
        window = tree.addWindow(kBrowserPid, {{QStringLiteral("AXTitle"), QStringLiteral("A story")}});
        window->frame = QRectF(0, 0, 1200, 900);
        const Node chrome = MemoryAccessibleTree::addChild(window,
                                                           {{QStringLiteral("AXRole"), QStringLiteral("AXGroup")}});
        QMap<QString, QString> page{{QStringLiteral("AXRole"), QStringLiteral("AXWebArea")}};
        if (!url.isEmpty())
            page.insert(QStringLiteral("AXURL"), url);
        web = MemoryAccessibleTree::addChild(chrome, page);
        web->frame = QRectF(0, 100, 1200, 900); // its bottom runs below the window
        tree.setFocus(kBrowserPid, web, window);
    }
    // An element of the page with a subrole and paragraphs of the given words.
    Node part(const Node &parent, const QString &subrole, const QList<int> &paragraphs, double top = 150)
    {
        QMap<QString, QString> attributes{{QStringLiteral("AXRole"), QStringLiteral("AXGroup")}};
        if (!subrole.isEmpty())
            attributes.insert(QStringLiteral("AXSubrole"), subrole);
        const Node node = MemoryAccessibleTree::addChild(parent, attributes);
        node->frame = QRectF(100, top, 800, 40.0 * paragraphs.size());
        for (int i = 0; i < paragraphs.size(); ++i) {
            const Node p = MemoryAccessibleTree::addChild(
                node,
                {{QStringLiteral("AXRole"), QStringLiteral("AXParagraph")},
                 {QStringLiteral("AXValue"), wordsText(paragraphs.at(i), QStringLiteral("p%1w").arg(i))}});
            p->frame = QRectF(100, top + 40.0 * i, 800, 30);
        }
        return node;
    }
    std::optional<ScreenArticle::Found> find() { return finder.find(tree, kBrowserPid); }
};

} // namespace

class ScreenArticleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theArticleIsFound_data()
    {
        QTest::addColumn<QString>("subrole");
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("found");
        QTest::newRow("an article of 150 words") << QStringLiteral("AXDocumentArticle") << 150 << true;
        QTest::newRow("the main landmark of 150 words") << QStringLiteral("AXLandmarkMain") << 150 << true;
        QTest::newRow("an article of 101 words") << QStringLiteral("AXDocumentArticle") << 101 << true;
        QTest::newRow("an article of 100 words") << QStringLiteral("AXDocumentArticle") << 100 << false;
        QTest::newRow("a plain group of 300 words") << QString() << 300 << false;
    }
    void theArticleIsFound()
    {
        QFETCH(QString, subrole);
        QFETCH(int, words);
        QFETCH(bool, found);
        BrowserPage page;
        const Node aside = page.part(page.web, QStringLiteral("AXLandmarkMain"), {20}, 700);
        (void)aside;
        const Node main = page.part(page.web, subrole, {words / 2, words - words / 2});
        if (subrole == QLatin1String("AXLandmarkMain")) // a short main first: the longer one wins
            page.part(page.web, QStringLiteral("AXLandmarkMain"), {30}, 800);
        const std::optional<ScreenArticle::Found> article = page.find();
        QCOMPARE(article.has_value(), found);
        if (!found)
            return;
        QCOMPARE(article->words, words);
        QCOMPARE(article->article.get(), main.get());
        QCOMPARE(article->web.get(), page.web.get());
        QCOMPARE(article->page, QStringLiteral("https://example.org/story"));
        QCOMPARE(article->view, QRectF(0, 100, 1200, 800)); // the page inside the window
    }

    void theLargerWebDocumentIsSearched()
    {
        BrowserPage page;
        // A side panel's document, smaller, found first, with an article of its own.
        const Node panel = MemoryAccessibleTree::addChild(
            page.window,
            {{QStringLiteral("AXRole"), QStringLiteral("AXWebArea")},
             {QStringLiteral("AXURL"), QStringLiteral("https://example.org/panel")}});
        panel->frame = QRectF(900, 100, 300, 400);
        page.part(panel, QStringLiteral("AXDocumentArticle"), {200});
        const Node article = page.part(page.web, QStringLiteral("AXDocumentArticle"), {160});
        const std::optional<ScreenArticle::Found> found = page.find();
        QVERIFY(found);
        QCOMPARE(found->web.get(), page.web.get());
        QCOMPARE(found->article.get(), article.get());
        QCOMPARE(found->words, 160);
    }

    void equalCountsChooseTheFirst()
    {
        BrowserPage page;
        const Node first = page.part(page.web, QStringLiteral("AXDocumentArticle"), {120});
        page.part(page.web, QStringLiteral("AXDocumentArticle"), {120}, 600);
        const std::optional<ScreenArticle::Found> found = page.find();
        QVERIFY(found);
        QCOMPARE(found->article.get(), first.get());
    }

    void aPageIsAnsweredFromTheCacheForFifteenSeconds()
    {
        BrowserPage page;
        const Node article = page.part(page.web, QStringLiteral("AXDocumentArticle"), {200});
        QVERIFY(page.find());
        // The article grows and the window moves: within 15 s the count and
        // element are the cached ones, the view is read again.
        page.part(article, QString(), {300});
        page.window->frame = QRectF(0, 0, 1200, 500);
        page.clock.advance(ScreenArticle::kCacheMs - 1);
        int readsBefore = page.tree.reads;
        std::optional<ScreenArticle::Found> cached = page.find();
        const int cachedReads = page.tree.reads - readsBefore;
        QVERIFY(cached);
        QCOMPARE(cached->words, 200);
        QCOMPARE(cached->article.get(), article.get());
        QCOMPARE(cached->view, QRectF(0, 100, 1200, 400));
        page.clock.advance(1);
        readsBefore = page.tree.reads;
        const std::optional<ScreenArticle::Found> fresh = page.find();
        QVERIFY(fresh);
        QCOMPARE(fresh->words, 500);
        QVERIFY2(cachedReads < page.tree.reads - readsBefore, "the cached answer searched the page");
    }

    void tooFewWordsAreRememberedToo()
    {
        BrowserPage page;
        const Node article = page.part(page.web, QStringLiteral("AXDocumentArticle"), {80});
        QVERIFY(!page.find());
        page.part(article, QString(), {80}); // now 160, but the cache answers
        page.clock.advance(1000);
        QVERIFY(!page.find());
        page.clock.advance(ScreenArticle::kCacheMs);
        QVERIFY(page.find());
    }

    void pagesWithoutAddressAreKeyedByTitle()
    {
        BrowserPage page{QString()};
        page.part(page.web, QStringLiteral("AXDocumentArticle"), {150});
        const std::optional<ScreenArticle::Found> found = page.find();
        QVERIFY(found);
        QCOMPARE(found->page, QStringLiteral("A story"));
        page.window->attributes.remove(QStringLiteral("AXTitle"));
        page.clock.advance(ScreenArticle::kCacheMs);
        const std::optional<ScreenArticle::Found> untitled = page.find();
        QVERIFY(untitled);
        QCOMPARE(untitled->page, QString());
    }

    void countingPastItsBudgetOffersNothingAndKeepsTheCache()
    {
        BrowserPage page;
        page.part(page.web, QStringLiteral("AXDocumentArticle"), {150});
        QVERIFY(page.find());
        page.clock.advance(ScreenArticle::kCacheMs);
        // Two candidates whose paragraphs take 300 ms each to read.
        page.part(page.web, QStringLiteral("AXDocumentArticle"), {150}, 600);
        page.tree.clock = &page.clock;
        page.tree.msPerText = 300;
        QVERIFY(!page.find());
        // The cache was left as it was (stale): the next search, fast again, runs.
        page.tree.msPerText = 0;
        QVERIFY(page.find());
    }

    void theTextStartsAtTheFirstVisibleLine_data()
    {
        QTest::addColumn<double>("articleTop");
        QTest::addColumn<QString>("firstWord");
        // The page starts at 100; a line is 40 points and 30 high.
        QTest::newRow("the article's top in view") << 150.0 << QStringLiteral("p0w0");
        QTest::newRow("scrolled in by 20 points") << 80.0 << QStringLiteral("p0w0");
        QTest::newRow("scrolled in by 21 points") << 79.0 << QStringLiteral("p1w0");
        QTest::newRow("scrolled in by two lines") << 20.0 << QStringLiteral("p2w0");
    }
    void theTextStartsAtTheFirstVisibleLine()
    {
        QFETCH(double, articleTop);
        QFETCH(QString, firstWord);
        BrowserPage page;
        page.part(page.web, QStringLiteral("AXDocumentArticle"), {60, 60, 60, 60}, articleTop);
        const std::optional<ScreenArticle::Text> text = page.finder.selection(page.tree, kBrowserPid);
        QVERIFY(text);
        QVERIFY(text->text.startsWith(QStringLiteral("p0w0 ")));
        QCOMPARE(text->text.mid(text->start).section(QLatin1Char(' '), 0, 0), firstWord);
    }

    void embeddedChildrenKeepTheirPlace()
    {
        BrowserPage page;
        const Node article = MemoryAccessibleTree::addChild(
            page.web,
            {{QStringLiteral("AXRole"), QStringLiteral("AXGroup")},
             {QStringLiteral("AXSubrole"), QStringLiteral("AXDocumentArticle")},
             {QStringLiteral("AXValue"), QString(QChar(0xFFFC)) + QString(QChar(0xFFFC))}});
        article->frame = QRectF(100, 150, 800, 400);
        const Node first = MemoryAccessibleTree::addChild(
            article,
            {{QStringLiteral("AXRole"), QStringLiteral("AXParagraph")},
             {QStringLiteral("AXValue"), QStringLiteral("Read the ") + QChar(0xFFFC) + QStringLiteral(" now.")}});
        MemoryAccessibleTree::addChild(first,
                                       {{QStringLiteral("AXRole"), QStringLiteral("AXLink")},
                                        {QStringLiteral("AXValue"), QStringLiteral("linked story")}});
        MemoryAccessibleTree::addChild(
            article,
            {{QStringLiteral("AXRole"), QStringLiteral("AXParagraph")}, {QStringLiteral("AXValue"), wordsText(120)}});
        const std::optional<ScreenArticle::Text> text = page.finder.selection(page.tree, kBrowserPid);
        QVERIFY(text);
        QVERIFY2(text->text.startsWith(QStringLiteral("Read the linked story now.\nword0 word1")),
                 qPrintable(text->text.left(60)));
    }

    void browsers_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("browser");
        QTest::newRow("firefox-esr") << QStringLiteral("firefox-esr") << true;
        QTest::newRow("chromium by path") << QStringLiteral("/usr/lib/chromium/chromium") << true;
        QTest::newRow("desktop file") << QStringLiteral("Vivaldi-Stable.desktop") << true;
        QTest::newRow("an editor") << QStringLiteral("gedit") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void browsers()
    {
        QFETCH(QString, application);
        QFETCH(bool, browser);
        QCOMPARE(ScreenArticle::isBrowser(application), browser);
    }
};

VANTORIX_TEST(ScreenArticleTest)
#include "tst_ScreenArticle.moc"
