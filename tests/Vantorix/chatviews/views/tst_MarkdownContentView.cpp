// A chat bubble's blocks as widgets, offscreen: which widgets a message
// makes, that the service's text is never read as markup, and the two colour
// schemes rendered to PNGs (chat-renders/ in the working folder).

#include "chatviews/views/MarkdownContentView.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <QTest>

namespace {

const QString kChatSample = QStringLiteral("Here is the **plan** for `today`:\n\n"
                                           "| Time | Task |\n|---|---|\n| 9:00 | Standup |\n| 10:00 | *Review* |\n\n"
                                           "```cpp\nint main() { return 0; }\n```\n"
                                           "See [the docs](https://example.com/docs).");

QImage renderBubble(const QString &content, bool user)
{
    QWidget bubble;
    bubble.setAutoFillBackground(true);
    QPalette p = bubble.palette();
    p.setColor(QPalette::Window, user ? QColor(36, 115, 242) : QColor(245, 245, 247));
    p.setColor(QPalette::WindowText, QColor(20, 20, 20));
    bubble.setPalette(p);
    auto *view = new MarkdownContentView(content, user, &bubble);
    view->move(12, 10);
    view->resize(view->sizeHint().expandedTo(QSize(360, 10)));
    bubble.resize(view->width() + 24, view->height() + 20);
    return bubble.grab().toImage();
}

// The first point of the view's top line that lies on a link, scanning
// across; an empty string when the line has none.
QString firstLinkOnTopLine(const MarkdownContentView &view, QPoint *where = nullptr)
{
    for (int x = 0; x < view.width(); x += 2) {
        const QString link = view.linkAt(QPoint(x, 8));
        if (!link.isEmpty()) {
            if (where)
                *where = QPoint(x, 8);
            return link;
        }
    }
    return {};
}

} // namespace

class MarkdownContentViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneBoxPerBlock()
    {
        MarkdownContentView view(kChatSample, false);
        view.resize(360, view.heightForWidth(360));
        // Text, table, the blank line before the fence (an empty text block), code, text.
        QCOMPARE(view.blocks().size(), 5);
        const QList<QRectF> rects = view.blockRects();
        QCOMPARE(rects.size(), 5);
        // Stacked in order, 8 apart, within the width; the empty text block takes no height.
        for (qsizetype i = 1; i < rects.size(); ++i)
            QCOMPARE(rects.at(i).top(), rects.at(i - 1).bottom() + 8);
        QCOMPARE(rects.at(2).height(), 0.0);
        for (const QRectF &r : rects)
            QVERIFY(r.right() <= 360);
        QVERIFY(rects.at(1).height() > 40); // header and two body rows
        QCOMPARE(view.heightForWidth(360), int(std::ceil(rects.last().bottom())));
        // A narrower column wraps the paragraphs: taller, never shorter.
        QVERIFY(view.heightForWidth(120) > view.heightForWidth(360));
        // A table of one row draws nothing.
        MarkdownContentView lone(QStringLiteral("| only |"), false);
        QCOMPARE(lone.blocks().size(), 1);
        QVERIFY(lone.blockRects().first().isEmpty());
        QCOMPARE(lone.heightForWidth(300), 0);
        MarkdownContentView empty(QString(), true);
        QVERIFY(empty.blockRects().isEmpty());
        QCOMPARE(empty.heightForWidth(300), 0);
    }

    // A long message lays out its first screen at once and estimates the
    // rest; once the event loop is idle the rest is laid out and the bubble
    // in its scroll area takes its exact height.
    void longMessagesSettleWhenIdle()
    {
        QString content;
        for (int i = 0; i < 60; ++i)
            content += QStringLiteral("Paragraph %1 links [here](https://example.com/a/long/address/%1) and "
                                      "**more** words to wrap.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n")
                           .arg(i);
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new MarkdownContentView(content, false);
        layout->addWidget(view);
        layout->addStretch();
        area.setWidget(column);
        area.resize(320, 400);
        area.show();
        const int width = area.viewport()->width();

        MarkdownContentView reference(content, false);
        reference.resize(width, 10);
        const QList<QRectF> exactRects = reference.blockRects(); // lays every paragraph out
        const int exact = int(std::ceil(exactRects.last().bottom()));
        QCOMPARE(reference.heightForWidth(width), exact);

        MarkdownContentView fresh(content, false);
        QVERIFY(fresh.heightForWidth(width) != exact); // estimated below the first screen
        QTRY_COMPARE(view->height(), exact);
        QCOMPARE(view->width(), width);
        // Asking for another width (the preferred size) and back changes nothing.
        QCOMPARE(view->sizeHint().height(), reference.sizeHint().height());
        QCOMPARE(view->heightForWidth(width), exact);
        QCOMPARE(view->blockRects(), exactRects);
    }

    void serviceTextIsNeverMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<QString>("link");
        QTest::newRow("script tag") << "<script>alert(1)</script>"
                                    << "<script>alert(1)</script>" << QString();
        QTest::newRow("image tag in a code span") << "`<img src=x>`"
                                                  << "<img src=x>" << QString();
        QTest::newRow("image") << "![x](https://e.com/a.png)"
                               << "![x](https://e.com/a.png)" << QString();
        QTest::newRow("link elsewhere") << "[x](file:///etc/passwd)"
                                        << "x" << QString();
        QTest::newRow("web link") << "[docs](https://example.com/d) here"
                                  << "docs here"
                                  << "https://example.com/d";
    }
    void serviceTextIsNeverMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, drawn);
        QFETCH(QString, link);
        MarkdownContentView view(text, false);
        view.resize(400, view.heightForWidth(400));
        QCOMPARE(view.drawnTexts(), QStringList{drawn});
        QCOMPARE(firstLinkOnTopLine(view), link);
    }

    void clicksOpenLinksAndDragsSelect()
    {
        MarkdownContentView view(QStringLiteral("Read [the docs](https://example.com/d) first, please."), false);
        view.resize(400, view.heightForWidth(400));
        QStringList opened;
        connect(&view, &MarkdownContentView::linkActivated, this, [&](const QString &a) { opened << a; });
        QPoint onLink;
        QCOMPARE(firstLinkOnTopLine(view, &onLink), QStringLiteral("https://example.com/d"));
        QTest::mouseClick(&view, Qt::LeftButton, {}, onLink);
        QCOMPARE(opened, QStringList{QStringLiteral("https://example.com/d")});
        // A click on plain text opens nothing; a drag selects part of the paragraph.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(2, 8));
        QCOMPARE(opened.size(), 1);
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(1, 8));
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 8), view.mapToGlobal(QPointF(60, 8)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(60, 8));
        const QString selected = view.selectedText();
        QVERIFY2(!selected.isEmpty() && QStringLiteral("Read the docs first, please.").startsWith(selected),
                 qPrintable(selected));
        QCOMPARE(opened.size(), 1);
    }

    // A reply that grows piece by piece keeps the lines it had laid out; it
    // must draw, measure and answer points exactly as the same text laid out
    // at once, also when a later piece restyles earlier text or starts a
    // block of another kind.
    void aGrownReplyIsTheSameAsOneLaidOutAtOnce_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QStringList words;
        for (int i = 0; i < 160; ++i)
            words << QStringLiteral("word%1 ").arg(i % 37);
        QTest::newRow("words") << words;
        QStringList restyled = words.mid(0, 60);
        restyled.insert(3, QStringLiteral("**bold "));
        restyled.append(QStringLiteral("now** and *more"));
        restyled.append(words.mid(60, 40));
        restyled.append(QStringLiteral("* [a link](https://example.com/x) end"));
        QTest::newRow("a closing mark restyles earlier text") << restyled;
        QStringList lines = words.mid(0, 50);
        lines.append(QStringLiteral("\nnext line "));
        lines.append(words.mid(50, 50));
        lines.append(QStringLiteral("\n\n| a | b |\n|---|---|\n| 1 | 2 |\nafter the table "));
        lines.append(words.mid(100, 40));
        QTest::newRow("hard breaks and a table") << lines;
    }
    void aGrownReplyIsTheSameAsOneLaidOutAtOnce()
    {
        QFETCH(QStringList, pieces);
        constexpr int kWidth = 360;
        MarkdownContentView grown(QString(), false);
        grown.resize(kWidth, 10);
        QString text;
        for (const QString &piece : pieces) {
            text += piece;
            grown.setContent(text);
            grown.resize(kWidth, grown.heightForWidth(kWidth));
            QImage frame(grown.size(), QImage::Format_ARGB32_Premultiplied);
            grown.render(&frame); // each piece laid out and drawn, as the page does
        }
        MarkdownContentView once(text, false);
        QCOMPARE(grown.heightForWidth(kWidth), once.heightForWidth(kWidth));
        once.resize(kWidth, once.heightForWidth(kWidth));
        QCOMPARE(grown.drawnTexts(), once.drawnTexts());
        QCOMPARE(grown.blockRects(), once.blockRects());
        QCOMPARE(grown.grab().toImage(), once.grab().toImage());
        for (int y = 4; y < once.height(); y += 23) {
            const QPoint point(kWidth / 3, y);
            QCOMPARE(grown.linkAt(point), once.linkAt(point));
        }
        // A double click on the last line selects the same text.
        const QPoint last(20, once.height() - 6);
        QTest::mouseDClick(&grown, Qt::LeftButton, {}, last);
        QTest::mouseDClick(&once, Qt::LeftButton, {}, last);
        QCOMPARE(grown.selectedText(), once.selectedText());
        QVERIFY(!once.selectedText().isEmpty());
        // At another width the grown one is laid out anew, the same again.
        QCOMPARE(grown.heightForWidth(250), once.heightForWidth(250));
    }

    void headerCellsAreNotSelectable()
    {
        MarkdownContentView view(QStringLiteral("| Head |\n|---|\n| body |"), false);
        view.resize(300, view.heightForWidth(300));
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(20, 8), view.mapToGlobal(QPointF(20, 8)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &twice);
        QCOMPARE(view.selectedText(), QString());
        const QRectF table = view.blockRects().first();
        const QPointF body(20, table.bottom() - 6);
        QMouseEvent onBody(QEvent::MouseButtonDblClick, body, view.mapToGlobal(body), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&view, &onBody);
        QCOMPARE(view.selectedText(), QStringLiteral("body"));
    }

    void wideBlocksScrollSideways_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("scrolls");
        const QString longLine(200, QLatin1Char('x'));
        QTest::newRow("long code line") << "```\n" + longLine + "\n```" << true;
        QTest::newRow("short code") << QStringLiteral("```\nok\n```") << false;
        QTest::newRow("wide table") << "| a | " + longLine + " |\n|---|---|\n| 1 | 2 |" << true;
        QTest::newRow("narrow table") << QStringLiteral("| a |\n|---|\n| 1 |") << false;
        QTest::newRow("long paragraph wraps") << longLine << false;
    }
    void wideBlocksScrollSideways()
    {
        QFETCH(QString, content);
        QFETCH(bool, scrolls);
        MarkdownContentView view(content, false);
        view.resize(300, view.heightForWidth(300));
        const QPointF inside = view.blockRects().first().center();
        QWheelEvent wheel(inside, view.mapToGlobal(inside), QPoint(), QPoint(-2400, 0), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &wheel);
        QCOMPARE(wheel.isAccepted(), scrolls);
        // The content never scrolls past its end: the view stays within its own width.
        QVERIFY(view.blockRects().first().right() <= 300);
    }

    void rendersBothSchemes_data()
    {
        QTest::addColumn<bool>("user");
        QTest::newRow("assistant") << false;
        QTest::newRow("user") << true;
    }
    void rendersBothSchemes()
    {
        QFETCH(bool, user);
        const QImage image = renderBubble(kChatSample, user);
        QVERIFY(image.width() >= 360);
        QVERIFY(image.height() > 100);
        QDir().mkpath(QDir::currentPath() + "/chat-renders");
        QVERIFY(image.save(QDir::currentPath() + "/chat-renders/bubble-" + QTest::currentDataTag() + ".png"));
        // The text is drawn in the scheme's ink: white on the user's blue
        // bubble, dark on the assistant's light one.
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += user ? qGray(image.pixel(x, y)) > 230 : qGray(image.pixel(x, y)) < 80;
        QVERIFY(inked > 50);
    }
};

VANTORIX_TEST(MarkdownContentViewTest)
#include "tst_MarkdownContentView.moc"
