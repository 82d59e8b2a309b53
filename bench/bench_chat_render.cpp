// The chat bubble's cost, as ratios to baselines measured in the same run
// (absolute figures differ between machines, the ratios much less):
//   1. a 20 kB reply with paragraphs, tables and code: the bubble made and
//      asked for its height, as a column does, against
//      QTextDocument::setMarkdown of the same text laid out at the same width
//      (goal: at most 1x, under 2 ms). The bubble splits the blocks, lays out
//      the paragraphs of its first 1000 px (parsing their inline markdown)
//      and estimates the height of the rest, which it lays out when drawn or
//      when the event loop is idle; the next line gives the same with every
//      paragraph parsed and laid out (the exact height);
//   2. 50 bubbles of a short reply against 50 plain QLabels of its text
//      (goal: at most 2x, under 16 ms);
//   3. the AI Employee page opened on a thread of 50 messages, laid out and
//      painted once, against a scroll area of 50 QLabels of the same texts.
// Runs offscreen:  QT_QPA_PLATFORM=offscreen bench_chat_render [rounds=30]

#include "chat/AvatarImageCache.h"
#include "chat/ChatMessageBlocks.h"
#include "chat/EmployeeChatStore.h"
#include "chat/EmployeeTextChat.h"
#include "chat/InlineMarkdown.h"
#include "chatviews/views/MarkdownContentView.h"
#include "chatviews/views/MarkdownMessageLayout.h"
#include "chatviews/views/EmployeeChatPage.h"

#include "platform/Clock.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString longReply()
{
    QString text;
    int n = 0;
    while (text.toUtf8().size() < 20000) {
        ++n;
        text +=
            QStringLiteral(
                "Step %1: the **plan** keeps `state` small and *readable*; see [notes](https://example.com/%1).\n\n")
                .arg(n);
        text += QStringLiteral(
                    "| Name | Value | Note |\n|---|---:|---|\n| alpha | %1 | first |\n| beta | %2 | *second* |\n\n")
                    .arg(n)
                    .arg(n * 2);
        text += QStringLiteral("```cpp\nint step%1(int x) {\n    return x * %1 + 1;\n}\n```\n\n").arg(n);
    }
    return text;
}

// The median milliseconds of `rounds` runs of fn.
double medianMs(int rounds, const std::function<void()> &fn)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void layOut(QWidget &w, int width)
{
    w.resize(width, 10);
    if (w.layout())
        w.layout()->activate();
    w.resize(width, w.sizeHint().height());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const QString reply = longReply();
    const int width = 480;

    const double ours = medianMs(rounds, [&] {
        MarkdownContentView view(reply, false);
        layOut(view, width);
    });
    const double baseline = medianMs(rounds, [&] {
        QTextDocument doc;
        doc.setMarkdown(reply);
        doc.setTextWidth(width);
        doc.documentLayout()->documentSize();
    });
    std::printf("20 kB reply (%lld bytes): bubble %.2f ms, setMarkdown %.2f ms, ratio %.2f (goal <= 1, < 2 ms)\n",
                qint64(reply.toUtf8().size()), ours, baseline, ours / baseline);

    MarkdownMessageScheme scheme;
    scheme.ink = Qt::black;
    scheme.link = Qt::blue;
    scheme.font = QApplication::font();
    const double exact = medianMs(rounds, [&] {
        MarkdownMessageLayout layout(chatblocks::parseBlocks(reply), scheme);
        layout.heightForWidth(width);
    });
    std::printf("20 kB reply, every paragraph laid out (exact height): bubble %.2f ms, ratio %.2f\n", exact,
                exact / baseline);

    // The bubble measures tables and code only when they are first drawn, so
    // the same comparison again with a first screen (800 px) drawn, and with
    // the whole reply drawn. Both draw into one canvas made beforehand, as
    // tall as the taller of the two (filling it is not the renderers' cost).
    int tallest = 0;
    {
        MarkdownMessageLayout layout(chatblocks::parseBlocks(reply), scheme);
        QTextDocument doc;
        doc.setMarkdown(reply);
        doc.setTextWidth(width);
        tallest = std::max(layout.heightForWidth(width), int(doc.size().height()));
        std::printf("heights at %d px: bubble %d, QTextDocument %d\n", width, layout.heightForWidth(width),
                    int(doc.size().height()));
    }
    QImage canvas(width, tallest, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::white);
    for (const int drawn : {800, 0}) {
        const QRectF area(0, 0, width, drawn ? drawn : tallest);
        const double oursDrawn = medianMs(rounds, [&] {
            // What the view's paint event does.
            MarkdownMessageLayout layout(chatblocks::parseBlocks(reply), scheme);
            layout.heightForWidth(width);
            QPainter painter(&canvas);
            layout.paint(painter, area, {});
        });
        const double baselineDrawn = medianMs(rounds, [&] {
            QTextDocument doc;
            doc.setMarkdown(reply);
            doc.setTextWidth(width);
            QPainter painter(&canvas);
            doc.drawContents(&painter, area);
        });
        std::printf("20 kB reply laid out, %s drawn: bubble %.2f ms, QTextDocument %.2f ms, ratio %.2f\n",
                    drawn ? "first 800 px" : "all", oursDrawn, baselineDrawn, oursDrawn / baselineDrawn);
    }

    const QString shortReply = QStringLiteral("Sure, **done**. I moved the call to `3 pm` and told the team.");
    const double bubbles = medianMs(rounds, [&] {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        for (int i = 0; i < 50; ++i)
            layout->addWidget(new MarkdownContentView(shortReply, i % 2 == 0));
        layOut(column, width);
    });
    const double labels = medianMs(rounds, [&] {
        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        for (int i = 0; i < 50; ++i) {
            auto *label = new QLabel(shortReply);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        layOut(column, width);
    });
    std::printf("50 bubbles: %.2f ms, 50 QLabels %.2f ms, ratio %.2f (goal <= 2, < 16 ms)\n", bubbles, labels,
                bubbles / labels);

    // The page over a stored thread of 50 messages.
    ManualClock clock;
    EmployeeChatStore store(QString(), clock, clock);
    store.setEmployees(AIEmployee::defaultRoster());
    const QString employeeId = store.employees().first().id;
    QList<ChatMessage> thread;
    for (int i = 0; i < 50; ++i)
        thread << ChatMessage(i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                              i % 2 ? shortReply : QStringLiteral("Can you move the call to 3 pm?"));
    store.setMessages(thread, employeeId);
    store.setSelectedEmployeeId(employeeId);
    EmployeeTextChat chat(store, {});
    AvatarImageCache avatars([](const QUrl &, std::function<void(const QByteArray &)> done) { done({}); });
    const double page = medianMs(rounds, [&] {
        EmployeeChatPage view({&store, &chat, &avatars, QString(), {}});
        view.resize(720, 640);
        view.grab();
    });
    const double labelPage = medianMs(rounds, [&] {
        QScrollArea view;
        view.setWidgetResizable(true);
        auto *column = new QWidget;
        auto *layout = new QVBoxLayout(column);
        for (const ChatMessage &m : thread) {
            auto *label = new QLabel(m.content);
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        view.setWidget(column);
        view.resize(720, 640);
        view.grab();
    });
    std::printf("page over 50 messages: %.2f ms, 50 QLabels in a scroll area %.2f ms, ratio %.2f\n", page, labelPage,
                page / labelPage);
    return 0;
}
