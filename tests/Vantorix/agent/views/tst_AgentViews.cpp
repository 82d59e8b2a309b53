// The agent overlay and the approval card, offscreen: what each shows in each
// state, what their buttons report, where they go; renders left as PNGs in
// the test's folder.

#include "agent/core/AgentModeController.h"
#include "agent/core/AgentSettings.h"
#include "agent/core/AgentTurnRunner.h"
#include "floatingbar/views/DrawnOutlines.h"
#include "agent/views/AgentOverlayStyle.h"
#include "agent/views/AgentOverlayWindow.h"
#include "agent/views/AgentPanelPlacement.h"
#include "agent/views/ApprovalCardWindow.h"
#include "agent/views/CardMaterial.h"
#include "agent/views/ShimmerEffect.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <QCoreApplication>
#include <QImage>
#include <QWindow>
#include <QScreen>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVariantAnimation>
#include <QPalette>
#include <QTest>
#include <QTextDocument>

#include <cmath>

namespace {

struct HeldTurns : AgentTurnRunner {
    AgentTurnHandlers h;
    int cancels = 0;
    void run(const QString &, const QList<ChatMessage> &, const QString &, const QString &,
             AgentTurnHandlers handlers) override
    {
        h = std::move(handlers);
    }
    void cancelTurns() override { ++cancels; }
};

// A system voice that is still speaking.
struct HeldVoice : AgentVoice {
    void speak(const QString &, const QString &, double, std::function<void()>) override {}
    void stop() override {}
};

struct OverlayRig {
    ManualClock clock;
    UserDefaults defaults;
    HeldTurns turns;
    HeldVoice voice;
    AgentModeController agent{
        AgentModeController::Services{&turns, nullptr, &voice, nullptr, nullptr, &defaults, &clock, &clock}};
    AgentOverlayWindow overlay{agent, nullptr};

    QImage render(const QString &name)
    {
        overlay.adjustSize();
        QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(96, 96, 96));
        overlay.render(&image);
        image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/agent-overlay-%1.png").arg(name));
        return image;
    }
};

// The badge's wash, just inside its left edge.
QColor badgeWash(const QImage &image)
{
    return image.pixelColor(16 + 4, 16 + 15);
}

AgentToolCall call(const QString &id, const QString &name, std::optional<QString> result = {})
{
    return {id,
            name,
            {{QStringLiteral("path"), QStringLiteral("/home/dee/notes.txt")}},
            AgentToolCall::Status::Executing,
            result};
}

} // namespace

class AgentViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placement()
    {
        QCOMPARE(agentplacement::topRight(QRect(0, 0, 1440, 875), QSize(360, 150)), QPoint(1060, 20));
        QCOMPARE(agentplacement::topRight(QRect(1920, 32, 1280, 992), QSize(360, 200)), QPoint(2820, 52));
        QCOMPARE(agentplacement::cardSize(QSize(300, 60)), QSize(360, 90));
        QCOMPARE(agentplacement::cardSize(QSize(400, 170)), QSize(400, 170));
    }

    void phaseStyle_data()
    {
        QTest::addColumn<AgentModeController::Phase>("phase");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<bool>("pulses");
        using P = AgentModeController::Phase;
        QTest::newRow("listening") << P::Listening << "waveform" << true;
        QTest::newRow("thinking") << P::Thinking << "sparkles" << true;
        QTest::newRow("speaking") << P::Speaking << "speaker.wave.2.fill" << true;
        QTest::newRow("error") << P::Error << "exclamationmark.triangle.fill" << false;
    }
    void phaseStyle()
    {
        QFETCH(AgentModeController::Phase, phase);
        QFETCH(QString, glyph);
        QFETCH(bool, pulses);
        QCOMPARE(agentoverlaystyle::phaseGlyph(phase), glyph);
        QCOMPARE(agentoverlaystyle::phasePulses(phase), pulses);
    }

    // Thinking shows the line until the first tool call; the answer shows below the tools.
    void overlayFollowsTheTurn()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QStringLiteral("what is in my notes?"));
        QVERIFY(r.overlay.showsQuestion());
        QVERIFY(r.overlay.showsThinkingLine());
        QVERIFY(!r.overlay.showsAnswer());
        QCOMPARE(r.overlay.toolRows(), 0);
        QColor wash = badgeWash(r.render(QStringLiteral("thinking")));
        QVERIFY2(wash.red() > wash.green(), qPrintable(wash.name())); // purple

        r.turns.h.onToolStart(call(QStringLiteral("t1"), QStringLiteral("read_file")));
        QVERIFY(!r.overlay.showsThinkingLine());
        QCOMPARE(r.overlay.toolRows(), 1);
        QVERIFY(!r.overlay.toggleToolRow(QStringLiteral("t1"))); // no result yet
        r.turns.h.onToolStatus(QStringLiteral("t1"), AgentToolCall::Status::Completed, QStringLiteral("milk, eggs"));
        QVERIFY(r.overlay.toggleToolRow(QStringLiteral("t1")));
        QVERIFY(r.overlay.isToolRowExpanded(QStringLiteral("t1")));
        r.turns.h.onDelta(QStringLiteral("Your notes say: milk and eggs."));
        QVERIFY(r.overlay.showsAnswer());
        QVERIFY(r.overlay.isToolRowExpanded(QStringLiteral("t1")));
        QCOMPARE(r.overlay.width(), AgentOverlayWindow::kWidth);
        r.render(QStringLiteral("answer"));

        r.turns.h.onError(QStringLiteral("boom"));
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Error);
        wash = badgeWash(r.render(QStringLiteral("error")));
        QVERIFY2(wash.red() > wash.green() && wash.red() > wash.blue(), qPrintable(wash.name()));
    }

    void listeningAndSpeaker()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QString());
        QVERIFY(!r.overlay.showsQuestion());
        QVERIFY(r.overlay.showsSpeaker());
        const QColor wash = badgeWash(r.render(QStringLiteral("listening")));
        QVERIFY2(wash.blue() > wash.red(), qPrintable(wash.name()));
        settings::write(r.defaults, agentsettings::kSpeakResponses, false);
        r.agent.handleUtterance(QStringLiteral("hello"));
        QVERIFY(!r.overlay.showsSpeaker());
        settings::write(r.defaults, agentsettings::kSpeakResponses, true);
        r.turns.h.onDone();
        QCOMPARE(r.agent.phase(), AgentModeController::Phase::Speaking);
        const QColor speaking = badgeWash(r.render(QStringLiteral("speaking")));
        QVERIFY2(speaking.green() > speaking.red(), qPrintable(speaking.name()));
    }

    // The status line under "Agent" ("Listening… ask me anything") reads on
    // the card: its ink against the card's fill at the contrast of body text
    // (4.5:1), in either appearance.
    void statusLineReadsOnTheCard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void statusLineReadsOnTheCard()
    {
        QFETCH(bool, dark);
        OverlayRig r;
        if (dark) {
            QPalette palette = r.overlay.palette();
            palette.setColor(QPalette::Window, QColor(30, 30, 30));
            palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
            r.overlay.setPalette(palette);
        }
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QString());
        QLabel *status = nullptr;
        for (QLabel *label : r.overlay.findChildren<QLabel *>())
            if (label->text() == r.agent.statusText() && !label->text().isEmpty())
                status = label;
        QVERIFY(status);
        const QImage image = r.render(dark ? QStringLiteral("status-dark") : QStringLiteral("status-light"));
        const QRect line(status->mapTo(&r.overlay, QPoint(0, 0)), status->size());
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        // The card's fill where the line's text is not (its top left corner),
        // and the pixel of the line farthest from it: the ink.
        const double fill = luminance(image.pixelColor(line.topLeft()));
        double ink = fill;
        for (int y = line.top(); y <= line.bottom(); ++y)
            for (int x = line.left(); x <= line.right(); ++x) {
                const double l = luminance(image.pixelColor(x, y));
                if (std::abs(l - fill) > std::abs(ink - fill))
                    ink = l;
            }
        const double contrast = (std::max(fill, ink) + 0.05) / (std::min(fill, ink) + 0.05);
        QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("contrast %1:1").arg(contrast, 0, 'f', 2)));
    }

    // The card is in its corner of the screen's work area from the moment its
    // native window is made, before it shows, and stays there as its answer
    // grows: also after its native window went elsewhere, as when Qt takes a
    // late notice of the window system about an earlier configure.
    void overlayKeepsItsCorner()
    {
        OverlayRig r;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QPoint corner(area.x() + area.width() - AgentOverlayWindow::kWidth - agentplacement::kInset,
                            area.y() + agentplacement::kInset);
        r.overlay.winId(); // its native window, made as the program's first polish makes it
        QVERIFY(r.overlay.windowHandle());
        QCOMPARE(r.overlay.windowHandle()->position(), corner);
        r.overlay.show();
        QCOMPARE(r.overlay.pos(), corner);
        QCOMPARE(r.overlay.windowHandle()->position(), corner);

        r.overlay.windowHandle()->setPosition(QPoint(0, 0));
        QTRY_COMPARE(r.overlay.pos(), QPoint(0, 0));
        const int before = r.overlay.height();
        r.agent.activate(QStringLiteral("q"));
        r.turns.h.onDelta(QString(QStringLiteral("A longer answer. ")).repeated(12));
        QTRY_VERIFY(r.overlay.height() > before);
        QTRY_COMPARE(r.overlay.windowHandle()->position(), corner);
        QCOMPARE(r.overlay.pos(), corner);
        r.overlay.close();
    }

    void longAnswerKeepsTheWidth()
    {
        OverlayRig r;
        r.agent.activate(QStringLiteral("q"));
        r.turns.h.onDelta(QString(QStringLiteral("A long answer. ")).repeated(80));
        QTRY_COMPARE(r.overlay.shownAnswer(), r.agent.answer());
        r.render(QStringLiteral("long-answer"));
        QCOMPARE(r.overlay.width(), AgentOverlayWindow::kWidth);
        QVERIFY(r.overlay.height() < AgentOverlayWindow::kAnswerMaxHeight + 200);
    }

    // A 20 MB answer in 2,000 pieces: the label follows once a frame, not
    // once a piece; the answer stops at its cap with a notice, the stream is
    // closed there and the later pieces change nothing.
    void hugeStreamedAnswerIsCutAndShownPerFrame()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kSpeakResponses, false);
        r.agent.activate(QStringLiteral("q"));
        const QString piece = QString(QStringLiteral("word ")).repeated(2048);
        for (int i = 0; i < 2000; ++i)
            r.turns.h.onDelta(piece);
        QCOMPARE(r.turns.cancels, 1);
        QCOMPARE(r.overlay.shownAnswer(), QString()); // no frame has passed yet
        const QString answer = r.agent.answer();
        QVERIFY(answer.endsWith(QStringLiteral("\n\n") + AgentModeController::answerCutNotice()));
        QCOMPARE(answer.size(),
                 AgentModeController::kMaxAnswerChars + 2 + AgentModeController::answerCutNotice().size());
        QCOMPARE(r.agent.history().last().content.size(), AgentModeController::kMaxAnswerChars - 1); // trimmed
        QVERIFY(r.agent.phase() != AgentModeController::Phase::Thinking);
        QTRY_COMPARE(r.overlay.shownAnswer(), answer);
        r.turns.h.onDone(); // the turn's end, late: nothing more happens
        QCOMPARE(r.agent.history().size(), 2);
    }

    // A long answer streamed in pieces: each frame puts only the text that
    // came since the last one into the view, so the work of a frame follows
    // the new text, not the whole answer; a new turn's answer replaces it.
    void streamedAnswerIsAppendedOncePerFrame()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kSpeakResponses, false);
        r.agent.activate(QStringLiteral("q"));
        int changes = 0;
        qint64 added = 0, removed = 0, largestChange = 0;
        QObject::connect(r.overlay.answerDocument(), &QTextDocument::contentsChange, &r.overlay,
                         [&](int, int charsRemoved, int charsAdded) {
                             ++changes;
                             added += charsAdded;
                             removed += charsRemoved;
                             largestChange = std::max<qint64>(largestChange, charsAdded);
                         });
        const int frames = 40, piecesPerFrame = 5;
        for (int frame = 0; frame < frames; ++frame) {
            for (int i = 0; i < piecesPerFrame; ++i)
                r.turns.h.onDelta(QStringLiteral("Paragraph %1 of a long answer, said in some words.\n")
                                      .arg(frame * piecesPerFrame + i, 3, 10, QLatin1Char('0')));
            QTRY_COMPARE(r.overlay.shownAnswer(), r.agent.answer());
        }
        const qint64 length = r.agent.answer().size();
        QVERIFY(length > 10000);
        QCOMPARE(changes, frames); // one change a frame, not one a piece
        QCOMPARE(removed, 0); // nothing laid out again
        QCOMPARE(added, length); // each character went in once
        QVERIFY2(largestChange <= 5 * 52, qPrintable(QString::number(largestChange))); // a frame's pieces
        QVERIFY(r.overlay.showsAnswer());
        QVERIFY(r.overlay.height() < AgentOverlayWindow::kAnswerMaxHeight + 200);

        // The next question's answer is a new text: the view is set afresh.
        r.turns.h.onDone();
        r.agent.activate(QStringLiteral("another question"));
        r.turns.h.onDelta(QStringLiteral("A short answer."));
        QTRY_COMPARE(r.overlay.shownAnswer(), QStringLiteral("A short answer."));
    }

    // The close button leaves agent mode and ends the running turn at once.
    void closeButtonEndsTheTurn()
    {
        OverlayRig r;
        r.agent.activate(QStringLiteral("q"));
        r.turns.h.onDelta(QStringLiteral("Part of an answer"));
        QToolButton *close = nullptr;
        for (QToolButton *button : r.overlay.findChildren<QToolButton *>())
            if (button->toolTip() == QStringLiteral("Close agent (Esc)"))
                close = button;
        QVERIFY(close);
        close->click();
        QVERIFY(!r.agent.isActive());
        QCOMPARE(r.turns.cancels, 1);
        r.turns.h.onDelta(QStringLiteral(" and more"));
        QCOMPARE(r.agent.answer(), QString());
    }

    void escapeClosesWhileShown()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        AgentOverlayWindow &overlay = r.overlay;
        r.agent.activate(QString());
        overlay.show();
        QLineEdit elsewhere;
        elsewhere.show();
        QTest::keyClick(&elsewhere, Qt::Key_Escape);
        QVERIFY(!r.agent.isActive());
        overlay.close();
        r.agent.activate(QString());
        QTest::keyClick(&elsewhere, Qt::Key_Escape); // not shown: the key is the field's
        QVERIFY(r.agent.isActive());
    }

    // The pulse and the shimmers run only while the overlay is shown, and
    // only for the states that have them.
    void animationsRunOnlyWhileShown()
    {
        OverlayRig r;
        settings::write(r.defaults, agentsettings::kHandsFree, false);
        r.agent.activate(QStringLiteral("what is in my notes?"));
        QVERIFY(r.overlay.showsThinkingLine());
        QVERIFY(!r.overlay.isPulsing()); // never shown: no frames
        QCOMPARE(r.overlay.runningShimmers(), 0);
        r.overlay.show();
        QVERIFY(r.overlay.isPulsing());
        QCOMPARE(r.overlay.runningShimmers(), 1); // "Thinking…"
        // A new row shows once the event loop lays it out.
        r.turns.h.onToolStart(call(QStringLiteral("t1"), QStringLiteral("read_file")));
        QTRY_COMPARE(r.overlay.runningShimmers(), 1); // the working tool's label; the line went
        QVERIFY(!r.overlay.showsThinkingLine());
        r.turns.h.onToolStatus(QStringLiteral("t1"), AgentToolCall::Status::Completed, QStringLiteral("milk"));
        QCOMPARE(r.overlay.runningShimmers(), 0);
        QTest::qWait(50); // nothing starts later
        QCOMPARE(r.overlay.runningShimmers(), 0);
        r.turns.h.onToolStart(call(QStringLiteral("t2"), QStringLiteral("read_file")));
        QTRY_COMPARE(r.overlay.runningShimmers(), 1);
        r.overlay.close();
        QVERIFY(!r.overlay.isPulsing());
        QCOMPARE(r.overlay.runningShimmers(), 0);
        r.overlay.show();
        QVERIFY(r.overlay.isPulsing());
        QTRY_COMPARE(r.overlay.runningShimmers(), 1);
        r.turns.h.onError(QStringLiteral("boom")); // the error badge stands still
        QVERIFY(!r.overlay.isPulsing());
        r.overlay.close();
    }

    // The band lights the glyphs it passes and nothing around them.
    void shimmerLightsOnlyTheContent()
    {
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette p = window.palette();
        p.setColor(QPalette::Window, QColor(60, 60, 60));
        p.setColor(QPalette::WindowText, QColor(120, 120, 120));
        window.setPalette(p);
        auto *label = new QLabel(QStringLiteral("████████████████████"), &window);
        label->setContentsMargins(0, 6, 0, 6);
        label->adjustSize();
        window.resize(label->size());
        const QImage plain = window.grab().toImage();
        auto *shimmer = new ShimmerEffect(label);
        shimmer->setActive(true);
        QVERIFY(!shimmer->isRunning()); // not shown
        window.show();
        QVERIFY(shimmer->isRunning());
        // Phase 0.5: the band spans the left 55 %, brightest at 27.5 %.
        shimmer->findChild<QVariantAnimation *>()->setCurrentTime(ShimmerEffect::kSweepMs / 2);
        QCOMPARE(shimmer->phase(), 0.5);
        const QImage lit = window.grab().toImage();
        const int y = label->height() / 2;
        const int bright = int(label->width() * 0.275);
        QVERIFY2(
            qGray(lit.pixel(bright, y)) > qGray(plain.pixel(bright, y)) + 60,
            qPrintable(QStringLiteral("%1 vs %2").arg(qGray(lit.pixel(bright, y))).arg(qGray(plain.pixel(bright, y)))));
        QCOMPARE(lit.pixel(label->width() - 2, y), plain.pixel(label->width() - 2, y)); // past the band
        QCOMPARE(lit.pixel(bright, 1), plain.pixel(bright, 1)); // above the glyphs
        window.hide();
        QVERIFY(!shimmer->isRunning());
    }

    // With a compositing manager the card is translucent and asks for a blur
    // behind its outline; without one it is opaque and its window keeps the
    // card's shape.
    void cardMaterial_data()
    {
        QTest::addColumn<bool>("compositing");
        QTest::newRow("compositing") << true;
        QTest::newRow("no compositing") << false;
    }
    void cardMaterial()
    {
        QFETCH(bool, compositing);
        MemoryWindowSurfaces surfaces;
        surfaces.compositing = compositing;
        ApprovalCardWindow card(&surfaces);
        card.show(
            *ApprovalPrompt::fromMessage({{"token", "t"}, {"workflow_name", "Deploy"}}, QStringLiteral("https://x/r")),
            [](const ApprovalCards::Decision &) {}, [] {});
        QCOMPARE(card.material(), compositing ? cardmaterial::Kind::Translucent : cardmaterial::Kind::Opaque);
        const auto renderOver = [&card](const QColor &backdrop) {
            QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(backdrop);
            // A masked widget renders its mask's bounding box at the offset given.
            card.render(&image, card.mask().isEmpty() ? QPoint() : card.mask().boundingRect().topLeft());
            return image;
        };
        const QImage overRed = renderOver(QColor(220, 40, 40));
        const QImage overBlue = renderOver(QColor(40, 40, 220));
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        overRed.save(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/approval-card-material-%1.png").arg(tag));
        // Just inside the card's bottom edge, below its content.
        const QPoint inside(card.width() / 2, card.height() - 8 - 4);
        const QRegion blur = surfaces.blurRegions.value(card.winId());
        if (compositing) {
            QVERIFY(overRed.pixelColor(inside).red() > overBlue.pixelColor(inside).red() + 20);
            QVERIFY(blur.contains(inside) && !blur.contains(QPoint(1, 1)));
            QVERIFY(card.mask().isEmpty());
        } else {
            QCOMPARE(overRed.pixel(inside), overBlue.pixel(inside));
            QCOMPARE(qAlpha(overRed.pixel(inside)), 255);
            QVERIFY(blur.isEmpty());
            // Its window keeps what it draws, where it draws it.
            QVERIFY(card.mask().isEmpty());
            const QRegion outline = DrawnOutlines::drawnOutlineOf(&card);
            QVERIFY(outline.contains(inside) && !outline.contains(QPoint(1, 1)));
            QVERIFY(outline.contains(QPoint(card.width() - 8 - 4, card.height() / 2)));
        }
    }

    void card_data()
    {
        QTest::addColumn<QVariantMap>("message");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("decision");
        QTest::newRow("approve_reject") << QVariantMap{{"token", "t"}, {"workflow_name", "Deploy"}}
                                        << QStringList{"Approve", "Reject"} << "Reject"
                                        << "reject||";
        QTest::newRow("pick_option") << QVariantMap{{"token", "t"},
                                                    {"response_type", "pick_option"},
                                                    {"options", QStringList{"a", "b", "c"}}}
                                     << QStringList{"a", "b", "c"} << "b"
                                     << "option|b|";
        QTest::newRow("pick_option without options")
            << QVariantMap{{"token", "t"}, {"response_type", "pick_option"}} << QStringList{} << ""
            << "";
        QTest::newRow("free_text, empty send")
            << QVariantMap{{"token", "t"}, {"response_type", "free_text"}} << QStringList{"Send"} << "Send"
            << "text||";
        QTest::newRow("edit_draft") << QVariantMap{{"token", "t"},
                                                   {"response_type", "edit_draft"},
                                                   {"draft", "Dear team"}}
                                    << QStringList{"Approve & continue"} << "Approve & continue"
                                    << "text||Dear team";
        QTest::newRow("unknown type") << QVariantMap{{"token", "t"}, {"response_type", "survey"}} << QStringList{"Send"}
                                      << "Send"
                                      << "text||";
    }
    void card()
    {
        QFETCH(QVariantMap, message);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(QString, decision);
        const ApprovalPrompt prompt = *ApprovalPrompt::fromMessage(message, QStringLiteral("https://x/r"));
        ApprovalCardWindow card(nullptr);
        QString got;
        int dismissed = 0;
        card.show(
            prompt,
            [&](const ApprovalCards::Decision &d) {
                got = d.kind + "|" + d.choice.value_or(QString()) + "|" + d.text.value_or(QString());
            },
            [&] { ++dismissed; });
        QCOMPARE(card.buttonTitles(), buttons);
        QCOMPARE(card.replyText(), prompt.initialText);
        QVERIFY(card.width() >= 360);
        QVERIFY(card.height() >= 90);
        QVERIFY(!card.closeButtonShown());
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(96, 96, 96));
        card.render(&image);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/approval-card-%1.png").arg(tag));
        if (!press.isEmpty())
            QVERIFY(card.press(press));
        QCOMPARE(got, decision);
        QCOMPARE(dismissed, 0);
    }

    void cardShowsAFailedAnswer()
    {
        ApprovalPrompt prompt = *ApprovalPrompt::fromMessage({{"token", "t"}}, QString());
        prompt.error = QStringLiteral("Couldn't send your answer. Try again.");
        ApprovalCardWindow card(nullptr);
        card.show(
            prompt, [](const ApprovalCards::Decision &) {}, [] {});
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("answerError")));
    }
};

VANTORIX_TEST(AgentViewsTest)
#include "tst_AgentViews.moc"
