// Every toast and link of the program is drawn whole at the width the
// program gives it: a card wraps its message at words and grows to its lines,
// a link is never squeezed below its text.

#include "account/LoginEmailSteps.h"
#include "account/views/CompactSignInView.h"
#include "account/views/GlassButton.h"
#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/views/NotificationCardWindow.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QFontMetricsF>
#include <QTest>

class WholeTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toastCardsKeepEveryWord_data();
    void toastCardsKeepEveryWord();
    void signInLinksKeepEveryLetter();
};

void WholeTextsTest::toastCardsKeepEveryWord_data()
{
    QTest::addColumn<QString>("message");
    // The program's toasts, the longest of each kind.
    const QStringList toasts{
        "No connection. Your dictation is saved and will be sent when the server is back.",
        "The server didn't answer. Your dictation is saved and will be sent when the server is back.",
        "Text copied. Focus a text field and press Ctrl+V to paste.",
        "Couldn't paste into Visual Studio Code - Insiders. Your text is on the clipboard; press Ctrl+Shift+V.",
        QString::fromUtf8("Command mode needs Orvel routing on (Settings → Voice Actions)."),
        "Close the agent first, then start command mode.",
        "Custom OpenRouter models need your key enabled and Server (cloud) dictation selected. Choose a built-in "
        "model for voice chat.",
        "Recording stopped at the 6 minutes limit. Now transcribing what you said.",
        "Connection lost during recording",
        QString::fromUtf8("❌ Please sign in to use transcription"),
        "Supercalifragilisticexpialidociousnessandevenlongerwordsthatnolinecanhold at all",
    };
    for (const QString &toast : toasts)
        QTest::newRow(qPrintable(toast.left(32))) << toast;
}

void WholeTextsTest::toastCardsKeepEveryWord()
{
    QFETCH(QString, message);
    ManualClock clock;
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1280, 800), 25)});
    MemoryWindowSurfaces surfaces;
    NotificationCardWindow::Services s;
    s.screens = &screens;
    s.surfaces = &surfaces;
    s.clock = &clock;
    NotificationCardContent content;
    content.message = message;
    QImage icon(46, 46, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 240));
    content.icon = icon; // a toast card carries the application's icon
    NotificationCardSpec spec;
    spec.width = CompactNotificationController::Request().width;
    NotificationCardWindow card(s, content, {}, spec);

    const QStringList lines = card.messageLines();
    QCOMPARE(lines.join(QString()), message); // no word dropped, no ellipsis
    const QRectF box = card.messageRect();
    const QFontMetricsF fm(card.messageTextFont());
    for (const QString &line : lines)
        QVERIFY2(fm.horizontalAdvance(line.trimmed()) <= box.width() + 0.5, qPrintable(line));
    QVERIFY2(lines.size() * fm.lineSpacing() <= card.height(), qPrintable(QString::number(card.height())));
    QCOMPARE(card.width(), int(spec.width));
    QVERIFY(!card.grab().toImage().isNull());
}

void WholeTextsTest::signInLinksKeepEveryLetter()
{
    CompactSignInView::Deps d;
    d.reason = "Sign in to keep dictating.";
    d.makeEmailSteps = [](auto, std::function<void()> onBack) {
        LoginEmailSteps::Hooks h;
        h.onBack = std::move(onBack);
        return new LoginEmailSteps(std::move(h), true, LoginEmailSteps::Step::Code,
                                   QStringLiteral("ann.with.a.long.name@example.com"));
    };
    CompactSignInView card(std::move(d));
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();
    card.showEmailSteps();
    QTRY_VERIFY(card.showsEmailSteps());
    int links = 0;
    for (GlassButton *button : card.findChildren<GlassButton *>()) {
        if (button->style() != GlassButton::Style::Link || !button->isVisibleTo(&card))
            continue;
        ++links;
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QVERIFY2(card.rect().contains(QRect(button->mapTo(&card, QPoint(0, 0)), button->size())),
                 qPrintable(button->text()));
    }
    QVERIFY(links >= 2); // "Use another address" and "Send a new code"
}

VANTORIX_TEST(WholeTextsTest)
#include "tst_WholeTexts.moc"
