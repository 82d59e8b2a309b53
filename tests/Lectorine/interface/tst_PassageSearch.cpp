// Finding a passage of a web page again after the page moved it: the page's
// texts searched for a distinctive word near the spoken one, the places
// scored and the best five checked against the text of their containers,
// the visible and the nearer place preferred, at most once a second and
// within 0.4 s; a text field's passage is never looked for on a page.

#include "Lectorine/interface/ScreenTextAnchor.h"
#include "Lectorine/interface/ScreenWordLookup.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryAccessibility.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/TestRunner.h"

#include <QCoro/QCoroTask>
#include <QTest>

namespace {

constexpr qint64 kBrowserPid = 30;
// Only "marmalade" is longer than three letters: it is the one word the
// page is searched for while word 4 (itself) is read.
const QString kPassage = QStringLiteral("we saw the old marmalade jar on a big red box at the inn");
constexpr int kMarmalade = 15; // its offset in the passage
constexpr int kJar = 25;

struct PageRig {
    ManualClock clock;
    SimulatedDesktop desktop{&clock};
    MemoryAccessibility accessibility{desktop};
    QMap<QString, int> named;
    int page = 0;
    int lines = 0;

    PageRig()
    {
        desktop.applications().launch({kBrowserPid, QStringLiteral("Browser"), QStringLiteral("browser")});
        SimulatedDesktop::Field document;
        document.pid = kBrowserPid;
        document.role = QStringLiteral("document web");
        document.webDocument = true;
        document.textRole = false;
        page = desktop.addField(document);
    }
    // A text of the page (under `parent`, the page when 0) on its own line
    // of 10-unit characters; hidden: it has no box.
    int text(const QString &name, const QString &value, int parent = 0, int offsetInParent = 0, bool hidden = false)
    {
        SimulatedDesktop::Field f;
        f.pid = kBrowserPid;
        f.role = QStringLiteral("paragraph");
        f.parent = parent ? parent : page;
        f.offsetInParent = offsetInParent;
        f.value = value;
        f.frame = QRectF(100, 100 + 40 * lines++, 800, 20);
        f.charWidth = hidden ? 0 : 10;
        f.lineHeight = 20;
        const int id = desktop.addField(f);
        named.insert(name, id);
        return id;
    }
    std::shared_ptr<ScreenTextAnchor> anchorIn(int element)
    {
        return std::make_shared<ScreenTextAnchor>(ScreenTextAnchor{
            MemoryAccessibility::fieldElement(element), 0, {}, kPassage, screenwords::ranges(kPassage)});
    }
    std::optional<QRectF> bounds(const std::shared_ptr<ScreenTextAnchor> &anchor, int location, int length)
    {
        return QCoro::waitFor(screenwordlookup::bounds(accessibility, &clock, anchor, WordRange{location, length}));
    }
};

enum class Page {
    AloneInItsParagraph,
    FourBetterDecoys,
    FiveBetterDecoys,
    ContextOnlyInTheDocument,
    ParagraphTooLarge,
    HiddenThenVisible,
    TwoVisibleNearerSecond,
    TwoVisibleEquallyNear,
    SlowPage,
    TextFieldOutsideThePage,
};

} // namespace

Q_DECLARE_METATYPE(Page)

class PassageSearchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theMovedPassageIsFoundAgain_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("found"); // the text re-anchored at, empty for none
        QTest::newRow("a short text compared through its paragraph") << Page::AloneInItsParagraph << "real";
        QTest::newRow("four better-scored places: the fifth is still checked") << Page::FourBetterDecoys << "real";
        QTest::newRow("five better-scored places: the sixth is never checked") << Page::FiveBetterDecoys << "";
        QTest::newRow("context only in the web document itself") << Page::ContextOnlyInTheDocument << "";
        QTest::newRow("a paragraph of 40000 units is not compared") << Page::ParagraphTooLarge << "";
        QTest::newRow("a hidden and a visible copy: the visible") << Page::HiddenThenVisible << "second";
        QTest::newRow("two visible copies: the nearer to the last word seen")
            << Page::TwoVisibleNearerSecond << "second";
        QTest::newRow("two visible copies equally near: the first") << Page::TwoVisibleEquallyNear << "first";
        QTest::newRow("a search outlasting 0.4 s gives nothing") << Page::SlowPage << "";
        QTest::newRow("a text field's passage is never looked for on a page") << Page::TextFieldOutsideThePage << "";
    }
    void theMovedPassageIsFoundAgain()
    {
        QFETCH(Page, page);
        QFETCH(QString, found);
        PageRig rig;
        // Where the passage was: its text is gone from there.
        int gone = rig.text(QStringLiteral("gone"), QStringLiteral("nothing of it here any more"));
        std::optional<QRectF> lastSeen;
        switch (page) {
        case Page::AloneInItsParagraph:
        case Page::FourBetterDecoys:
        case Page::FiveBetterDecoys: {
            // Each decoy matches more around the word than the real place's
            // own short text, far less than the passage needs.
            const int decoys = page == Page::FourBetterDecoys ? 4 : page == Page::FiveBetterDecoys ? 5 : 0;
            for (int i = 0; i < decoys; ++i)
                rig.text(QStringLiteral("decoy"), QStringLiteral("marmalade jar"));
            const int paragraph = rig.text(QStringLiteral("paragraph"), kPassage);
            rig.text(QStringLiteral("real"), QStringLiteral("marmalade"), paragraph, kMarmalade);
            break;
        }
        case Page::ContextOnlyInTheDocument:
            rig.desktop.field(rig.page).value = kPassage;
            rig.text(QStringLiteral("real"), QStringLiteral("marmalade"), 0, kMarmalade);
            break;
        case Page::ParagraphTooLarge: {
            const int paragraph = rig.text(QStringLiteral("paragraph"), kPassage + QString(40000, QLatin1Char('x')));
            rig.text(QStringLiteral("real"), QStringLiteral("marmalade"), paragraph, kMarmalade);
            break;
        }
        case Page::HiddenThenVisible:
            rig.text(QStringLiteral("first"), kPassage, 0, 0, true);
            rig.text(QStringLiteral("second"), kPassage);
            break;
        case Page::TwoVisibleNearerSecond:
        case Page::TwoVisibleEquallyNear:
            rig.text(QStringLiteral("first"), kPassage);
            rig.text(QStringLiteral("second"), kPassage);
            if (page == Page::TwoVisibleNearerSecond)
                lastSeen = rig.desktop.field(rig.named.value(QStringLiteral("second"))).frame;
            break;
        case Page::SlowPage:
            rig.text(QStringLiteral("first"), kPassage);
            rig.desktop.onPageRead = [&rig] { rig.clock.advance(500); };
            break;
        case Page::TextFieldOutsideThePage: {
            rig.text(QStringLiteral("first"), kPassage);
            SimulatedDesktop::Field field;
            field.pid = kBrowserPid;
            field.value = QStringLiteral("nothing of it here any more");
            field.frame = QRectF(100, 600, 800, 20);
            field.charWidth = 10;
            field.lineHeight = 20;
            gone = rig.desktop.addField(field);
            break;
        }
        }
        const std::shared_ptr<ScreenTextAnchor> anchor = rig.anchorIn(gone);
        anchor->lastSeen = lastSeen;

        const std::optional<QRectF> word = rig.bounds(anchor, kMarmalade, 9);
        if (found.isEmpty()) {
            QVERIFY(!word);
            QCOMPARE(MemoryAccessibility::fieldOf(anchor->element), gone);
            QCOMPARE(rig.desktop.pageSearches, page == Page::TextFieldOutsideThePage ? 0 : 1);
            return;
        }
        // Re-anchored: the word's box in the text found, and a later word of
        // that text is looked up there without another search.
        const int at = rig.named.value(found);
        QCOMPARE(MemoryAccessibility::fieldOf(anchor->element), at);
        const SimulatedDesktop::Field &text = rig.desktop.field(at);
        const int local = int(text.value.indexOf(QStringLiteral("marmalade")));
        QCOMPARE(word, std::optional<QRectF>(QRectF(100 + local * 10, text.frame.y(), 90, 20)));
        QCOMPARE(rig.desktop.pageSearches, 1);
        if (text.value == kPassage) {
            QCOMPARE(rig.bounds(anchor, kJar, 3),
                     std::optional<QRectF>(QRectF(100 + kJar * 10, text.frame.y(), 30, 20)));
            QCOMPARE(rig.desktop.pageSearches, 1);
        }
    }

    // A lost passage is searched for at most once a second.
    void aLostPassageIsSearchedForOnceASecond()
    {
        PageRig rig;
        const int gone = rig.text(QStringLiteral("gone"), QStringLiteral("nothing of it here any more"));
        const std::shared_ptr<ScreenTextAnchor> anchor = rig.anchorIn(gone);
        QVERIFY(!rig.bounds(anchor, kMarmalade, 9));
        QCOMPARE(rig.desktop.pageSearches, 1);
        rig.clock.advance(screenwordlookup::kLookAgainMs - 1);
        QVERIFY(!rig.bounds(anchor, kJar, 3));
        QCOMPARE(rig.desktop.pageSearches, 1);
        // The page shows it again: found at the next search, a second on.
        rig.text(QStringLiteral("back"), kPassage);
        rig.clock.advance(1);
        QVERIFY(rig.bounds(anchor, kMarmalade, 9).has_value());
        QCOMPARE(rig.desktop.pageSearches, 2);
        QCOMPARE(MemoryAccessibility::fieldOf(anchor->element), rig.named.value(QStringLiteral("back")));
    }
};
VANTORIX_TEST(PassageSearchTest)
#include "tst_PassageSearch.moc"
