// A chat bubble's blocks as widgets, offscreen: which widgets a message
// makes, that the service's text is never read as markup, and the two colour
// schemes rendered to PNGs (chat-renders/ in the working folder).

#include "chat/views/MarkdownContentView.h"

#include "support/TestRunner.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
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

} // namespace

class MarkdownContentViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneWidgetPerBlock()
    {
        MarkdownContentView view(kChatSample, false);
        // Text, table, the blank line before the fence (an empty text block), code, text.
        QCOMPARE(view.blocks().size(), 5);
        QCOMPARE(view.blockWidgets().size(), 5);
        QVERIFY(qobject_cast<QLabel *>(view.blockWidgets().at(0)));
        QVERIFY(qobject_cast<QScrollArea *>(view.blockWidgets().at(1)));
        QVERIFY(view.blockWidgets().at(3)->findChild<QScrollArea *>());
        QVERIFY(qobject_cast<QLabel *>(view.blockWidgets().at(4)));
        // A table of one row draws nothing.
        MarkdownContentView lone(QStringLiteral("| only |"), false);
        QCOMPARE(lone.blocks().size(), 1);
        QVERIFY(lone.blockWidgets().isEmpty());
        MarkdownContentView empty(QString(), true);
        QVERIFY(empty.blockWidgets().isEmpty());
    }

    void serviceTextIsNeverMarkup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mustNotContain");
        QTest::newRow("script tag") << "<script>alert(1)</script>"
                                    << "<script>";
        QTest::newRow("image tag in a code span") << "`<img src=x>`"
                                                  << "<img";
        QTest::newRow("link elsewhere") << "[x](file:///etc/passwd)"
                                        << "file:";
        QTest::newRow("quote in an address") << "[x](https://e.com/\"onmouseover=\"y)"
                                             << "\"onmouseover";
    }
    void serviceTextIsNeverMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QString, mustNotContain);
        const QString html = chatmarkdown::blockHtml(text);
        QVERIFY2(!html.contains(mustNotContain), qPrintable(html));
    }

    void linksReachTheSignal()
    {
        MarkdownContentView view(QStringLiteral("[docs](https://example.com/d)"), false);
        auto *label = qobject_cast<QLabel *>(view.blockWidgets().first());
        QVERIFY(label->text().contains(QStringLiteral("href=\"https://example.com/d\"")));
        QString opened;
        connect(&view, &MarkdownContentView::linkActivated, this, [&](const QString &a) { opened = a; });
        Q_EMIT label->linkActivated(QStringLiteral("https://example.com/d"));
        QCOMPARE(opened, QStringLiteral("https://example.com/d"));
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
