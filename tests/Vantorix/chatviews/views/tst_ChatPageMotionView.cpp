// The chat page's motion as drawn offscreen: the send button smaller and
// faint with nothing to send, full and shadowed with text, sprung only when
// the typed text empties or stops being empty; the message list brought to
// its last row when a watched value changes, and left where it is on the
// list's first values and on other changes; the field box's outline
// following the composer's focus.

#include "chatviews/ChatPageModel.h"
#include "chatviews/views/ChatPage.h"
#include "chatviews/views/ChatPillButton.h"
#include "chatviews/views/ChatSendButton.h"

#include "agent/core/AgentTurnRunner.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"

#include "platform/Clock.h"

#include "support/TestRunner.h"

#include <QAbstractAnimation>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

struct MotionAgentRuns : AgentTurnRunner {
    AgentTurnHandlers last;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        last = std::move(handlers);
    }
};

struct MotionPageRig {
    MotionAgentRuns agent;
    ManualClock clock;
    EmployeeChatStore store{QString(), clock, clock};
    std::unique_ptr<EmployeeTextChat> chat;
    std::unique_ptr<ChatPageModel> model;
    std::unique_ptr<ChatPage> page;
    explicit MotionPageRig(QSize size = QSize(700, 460))
    {
        EmployeeTextChat::Sources c;
        c.chat.isSignedIn = [] { return true; };
        c.agent = &agent;
        chat = std::make_unique<EmployeeTextChat>(store, std::move(c));
        ChatPageModel::Sources s;
        s.chat = chat.get();
        model = std::make_unique<ChatPageModel>(std::move(s));
        page = std::make_unique<ChatPage>(*model);
        page->resize(size);
        page->show();
    }
};

int accentLean(const QColor &c)
{
    return c.blue() - c.red();
}

QColor over(QColor top, double alpha, const QColor &under)
{
    const auto mix = [alpha](int a, int b) { return int(std::lround(alpha * a + (1 - alpha) * b)); };
    return QColor(mix(top.red(), under.red()), mix(top.green(), under.green()), mix(top.blue(), under.blue()));
}

// The send button as the page draws it: the pixels at least half as far
// towards the expected fill as that fill is from the background are the
// round; its widest row is its diameter.
struct DrawnRound {
    int diameter = 0;
    QPoint centre;
    QColor fillSample; // 10 left of the centre, clear of the arrow
    QColor below; // 2 under the round's bottom
    QColor background;
};

DrawnRound drawnRound(ChatPage &page, double fillAlpha)
{
    QWidget *send = page.sendButton();
    const QImage shot = page.grab(QRect(send->mapTo(&page, QPoint(0, 0)), send->size())).toImage().scaled(send->size());
    DrawnRound r;
    r.background = shot.pixelColor(0, 0);
    const QColor accent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
    const int half = (accentLean(over(accent, fillAlpha, r.background)) + accentLean(r.background)) / 2;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < shot.height(); ++y) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < shot.width(); ++x)
            if (accentLean(shot.pixelColor(x, y)) >= half) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        if (last - first + 1 > r.diameter) {
            r.diameter = last - first + 1;
            r.centre.setX((first + last) / 2);
        }
    }
    r.centre.setY((top + bottom) / 2);
    r.fillSample = shot.pixelColor(r.centre.x() - 10, r.centre.y());
    r.below = shot.pixelColor(r.centre.x(), std::min(shot.height() - 1, bottom + 2));
    return r;
}

QString describe(const DrawnRound &r)
{
    return QStringLiteral("diameter %1 at (%2, %3), fill %4, below %5, background %6")
        .arg(r.diameter)
        .arg(r.centre.x())
        .arg(r.centre.y())
        .arg(r.fillSample.name(), r.below.name(), r.background.name());
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QList<ChatMessage> motionMessages(int count)
{
    QList<ChatMessage> messages;
    for (int i = 0; i < count; ++i)
        messages.append(ChatMessage(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                    QStringLiteral("Message number %1 of the thread").arg(i + 1)));
    return messages;
}

// Where the row ends, in the list's viewport.
int bottomInViewport(ChatPage &page, QWidget *row)
{
    return row->mapTo(page.findChild<QScrollArea *>()->viewport(), QPoint(0, row->height())).y();
}

} // namespace

class ChatPageMotionViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // With nothing to send (none, or only white space) the round is drawn at
    // nine tenths of 36 and filled at 30 %, without a shadow; with text it is
    // 36 across, filled fully, with the accent's shadow under it.
    void sendButtonDrawnByItsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("fill");
        QTest::newRow("empty") << QString() << 0.9 << 0.3;
        QTest::newRow("white space") << QStringLiteral("  \n ") << 0.9 << 0.3;
        QTest::newRow("text") << QStringLiteral("hello") << 1.0 << 1.0;
    }
    void sendButtonDrawnByItsText()
    {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(double, fill);
        MotionPageRig rig;
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        rig.page->composer()->setPlainText(text);
        const double expected = 36 * scale;
        QTRY_VERIFY2(std::abs(drawnRound(*rig.page, fill).diameter - expected) <= 1,
                     qPrintable(describe(drawnRound(*rig.page, fill))));
        const DrawnRound r = drawnRound(*rig.page, fill);
        const QColor accent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
        QVERIFY2(near(r.fillSample, over(accent, fill, r.background), 6), qPrintable(describe(r)));
        if (fill < 1)
            QVERIFY2(near(r.below, r.background, 2), qPrintable(describe(r)));
        else
            QVERIFY2(accentLean(r.below) > accentLean(r.background) + 8, qPrintable(describe(r)));
    }

    // The first letter starts the spring (the round is still small when the
    // letter lands, then grows to full size); a letter after spaces, with the
    // typed text already not empty, takes it to full size at once.
    void sendButtonSpringsOnlyWhenTheTextEmptiesOrNot()
    {
        MotionPageRig rig;
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        QPlainTextEdit *composer = rig.page->composer();
        QTRY_VERIFY(std::abs(drawnRound(*rig.page, 0.3).diameter - 32.4) <= 1);

        QTest::keyClicks(composer, QStringLiteral("h"));
        QVERIFY2(std::abs(drawnRound(*rig.page, 1.0).diameter - 32.4) <= 1,
                 qPrintable(describe(drawnRound(*rig.page, 1.0))));
        QTRY_VERIFY2(std::abs(drawnRound(*rig.page, 1.0).diameter - 36) <= 1,
                     qPrintable(describe(drawnRound(*rig.page, 1.0))));

        composer->clear();
        QTRY_VERIFY(std::abs(drawnRound(*rig.page, 0.3).diameter - 32.4) <= 1);
        QTest::keyClicks(composer, QStringLiteral("  "));
        QVERIFY(std::abs(drawnRound(*rig.page, 0.3).diameter - 32.4) <= 1);
        QTest::keyClicks(composer, QStringLiteral("a"));
        QVERIFY2(std::abs(drawnRound(*rig.page, 1.0).diameter - 36) <= 1,
                 qPrintable(describe(drawnRound(*rig.page, 1.0))));
    }

    // The list's first values leave it at its top; a message more, and the
    // last message growing, bring the last row's bottom to the viewport's
    // bottom edge; a change of something else (the agent switch) leaves the
    // list where the user put it.
    void messageListFollowsItsWatchedValues()
    {
        MotionPageRig rig(QSize(700, 420));
        QVERIFY(QTest::qWaitForWindowExposed(rig.page.get()));
        QScrollBar *bar = rig.page->findChild<QScrollArea *>()->verticalScrollBar();
        QList<ChatMessage> thread = motionMessages(30);
        rig.model->setMessages(thread);
        QTRY_COMPARE(rig.page->rows().size(), 30);
        QTRY_VERIFY(bar->maximum() > 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), 0);

        thread.append(ChatMessage(QStringLiteral("user"), QStringLiteral("One more")));
        rig.model->setMessages(thread);
        QTRY_COMPARE(rig.page->rows().size(), 31);
        const int viewport = rig.page->findChild<QScrollArea *>()->viewport()->height();
        QTRY_COMPARE(bottomInViewport(*rig.page, rig.page->rows().last()), viewport);
        QVERIFY(bar->value() < bar->maximum()); // the row, not the list's padding under it

        const int put = bar->maximum() / 2;
        bar->setValue(put);
        const QPointer<QWidget> before(rig.page->rows().first());
        rig.model->setAgentModeEnabled(false);
        QTRY_VERIFY(!before);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(bar->value(), put);

        thread.last().content = QStringLiteral("One more, now\nwith\nthree more\nlines");
        rig.model->setMessages(thread);
        QTRY_VERIFY(rig.page->rows().last()->height() > 0
                    && bottomInViewport(*rig.page, rig.page->rows().last()) == viewport);
        QVERIFY(bar->value() > put);
    }

    // The focused field's outline is the accent, 1.5 wide; away from the
    // field it is a thin pale blue again.
    void fieldBoxOutlineFollowsTheFocus()
    {
        MotionPageRig rig;
        ChatPage &page = *rig.page;
        page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        const auto edge = [&page] {
            QWidget *box = page.fieldBox();
            const QImage shot =
                page.grab(QRect(box->mapTo(&page, QPoint(0, 0)), box->size())).toImage().scaled(box->size());
            return shot.pixelColor(0, shot.height() / 2);
        };
        page.composer()->setFocus();
        QTRY_COMPARE(page.fieldFocus(), 1.0);
        QVERIFY2(accentLean(edge()) > 40, qPrintable(edge().name()));
        page.agentSwitch()->setFocus();
        QTRY_COMPARE(page.fieldFocus(), 0.0);
        QVERIFY2(accentLean(edge()) < 25, qPrintable(edge().name()));
    }
};

VANTORIX_TEST(ChatPageMotionViewTest)
#include "tst_ChatPageMotionView.moc"
