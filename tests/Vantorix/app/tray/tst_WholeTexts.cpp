// Every toast and link of the program is drawn whole at the width the
// program gives it: a card wraps its message at words and grows to its lines,
// a link is never squeezed below its text. Small texts on their own
// backgrounds read at a contrast of at least 4.5:1, measured on the render.

#include "account/LoginEmailSteps.h"
#include "account/views/CompactSignInView.h"
#include "account/views/GlassButton.h"
#include "floatingbar/CompactNotificationController.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/views/NotificationCardWindow.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "insertion/AppSettings.h"
#include "insertion/views/AutoEnterOnCard.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>

class WholeTextsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toastCardsKeepEveryWord_data();
    void toastCardsKeepEveryWord();
    void islandCardsStackAtTheirHeight();
    void autoEnterTitleWrapsWhole_data();
    void autoEnterTitleWrapsWhole();
    void signInLinksKeepEveryLetter();
    void smallTextsReadOnTheirBackground();
    void tabShowsWhereTheFocusIs_data();
    void tabShowsWhereTheFocusIs();
};

namespace {
double relativeLuminance(const QColor &c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast between the background (the rectangle's most common colour)
// and the ink farthest from it, inside `area` of the image.
double renderedContrast(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    const double lb = relativeLuminance(QColor(background));
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double l = relativeLuminance(QColor(it.key()));
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}
} // namespace

void WholeTextsTest::toastCardsKeepEveryWord_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("island");
    // The program's toasts, the longest of each kind.
    const QStringList toasts{
        "No connection. Your dictation is saved and will be sent when the server is back.",
        "The server didn't answer. Your dictation is saved and will be sent when the server is back.",
        "Text copied. Focus a text field and press Ctrl+V to paste.",
        "Couldn't paste into Visual Studio Code - Insiders. Your text is on the clipboard; press Ctrl+Shift+V.",
        QString::fromUtf8(
            "Command mode needs voice commands on and a Tallyform key (Settings → Shortcuts → Voice Commands)."),
        "Close the agent first, then start command mode.",
        "Custom OpenRouter models need your key enabled and Server (cloud) dictation selected. Choose a built-in "
        "model for voice chat.",
        "Recording stopped at the 6 minutes limit. Now transcribing what you said.",
        "Connection lost during recording",
        QString::fromUtf8("❌ Please sign in to use transcription"),
        "Supercalifragilisticexpialidociousnessandevenlongerwordsthatnolinecanhold at all",
    };
    for (const QString &toast : toasts) {
        QTest::newRow(qPrintable(QStringLiteral("card: ") + toast.left(32))) << toast << false;
        QTest::newRow(qPrintable(QStringLiteral("island: ") + toast.left(32))) << toast << true;
    }
}

void WholeTextsTest::toastCardsKeepEveryWord()
{
    QFETCH(QString, message);
    QFETCH(bool, island);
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
    if (island) { // the island's smallest card under a 32-point notch
        spec.kind = NotificationCardKind::Island;
        spec.width = 380;
        spec.height = 32 + 46;
        spec.notchWidth = 160;
    }
    NotificationCardWindow card(s, content, {}, spec);

    const QStringList lines = card.messageLines();
    QCOMPARE(lines.join(QString()), message); // no word dropped, no ellipsis
    const QRectF box = card.messageRect();
    const QFontMetricsF fm(card.messageTextFont());
    for (const QString &line : lines)
        QVERIFY2(fm.horizontalAdvance(line.trimmed()) <= box.width() + 0.5, qPrintable(line));
    QVERIFY2(lines.size() * fm.lineSpacing() <= box.height(), qPrintable(QString::number(box.height())));
    QVERIFY(QRectF(card.rect()).contains(box));
    QCOMPARE(card.width(), int(spec.width));
    QVERIFY(!card.grab().toImage().isNull());
}

void WholeTextsTest::islandCardsStackAtTheirHeight()
{
    // The island's cards as the program makes them: a long message grows its
    // card's row, and the card under it moves down by as much.
    ManualClock clock;
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32)});
    screens.setMainScreenIndex(0);
    MemoryWindowSurfaces surfaces;
    platform::MemoryServices services;
    services.defaults().setString(floatingbarsettings::kPlacement.name, QStringLiteral("notch"));
    NotificationCardWindow::Services ws;
    ws.screens = &screens;
    ws.surfaces = &surfaces;
    ws.clock = &clock;
    NotificationCardWindows windows(ws);
    CompactNotificationController::Services cs;
    cs.screens = &screens;
    cs.defaults = &services.defaults();
    cs.scheduler = &clock;
    cs.surfaces = &windows;
    cs.reduceMotion = [] { return true; };
    CompactNotificationController cards(cs);
    CompactNotificationController::Request r;
    r.message = QStringLiteral(
        "Couldn't paste into Visual Studio Code - Insiders. Your text is on the clipboard; "
        "press Ctrl+Shift+V. Custom models need your key enabled and Server dictation selected.");
    cards.post(r);
    r.message = QStringLiteral("Text copied.");
    cards.post(r);
    const QRectF first = cards.items().at(0)->panel->frame();
    const QRectF second = cards.items().at(1)->panel->frame();
    QVERIFY2(first.height() > 32 + 46, qPrintable(QString::number(first.height())));
    QVERIFY2(std::abs(first.top() - 6 - (second.top() + second.height())) <= 1,
             qPrintable(QStringLiteral("%1 %2").arg(first.top()).arg(second.top() + second.height())));
    auto *card = dynamic_cast<NotificationCardWindow *>(cards.items().at(0)->panel.get());
    QVERIFY(card);
    const QFontMetricsF fm(card->messageTextFont());
    QVERIFY(card->messageLines().size() >= 3);
    QVERIFY(card->messageLines().size() * fm.lineSpacing() <= card->messageRect().height());
    QVERIFY(QRectF(card->rect()).contains(card->messageRect()));
}

void WholeTextsTest::autoEnterTitleWrapsWhole_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("island");
    for (const QString &to : {QStringLiteral("Notes"), QStringLiteral("Visual Studio Code - Insiders"),
                              QStringLiteral("docs.example.com in Firefox Developer Edition on the second screen")}) {
        QTest::newRow(qPrintable(QStringLiteral("card: ") + to.left(24))) << to << false;
        QTest::newRow(qPrintable(QStringLiteral("island: ") + to.left(24))) << to << true;
    }
}

void WholeTextsTest::autoEnterTitleWrapsWhole()
{
    QFETCH(QString, destination);
    QFETCH(bool, island);
    ManualClock clock;
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1280, 800), 25)});
    MemoryWindowSurfaces surfaces;
    platform::MemoryServices services;
    AppSettings settings(services.defaults());
    NotificationCardWindow::Services s;
    s.screens = &screens;
    s.surfaces = &surfaces;
    s.clock = &clock;
    NotificationCardContent content;
    content.content = [&](QObject *parent) -> QObject * {
        return new AutoEnterOnCard(
            settings, destination, QStringLiteral("app:notes"), [] {}, qobject_cast<QWidget *>(parent));
    };
    NotificationCardSpec spec;
    spec.width = CompactNotificationController::Request().width;
    if (island) {
        spec.kind = NotificationCardKind::Island;
        spec.width = 380;
        spec.height = 32 + 46;
        spec.notchWidth = 160;
    }
    NotificationCardWindow card(s, content, {}, spec);
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.show();
    const QString whole = QStringLiteral("Auto Enter on for ") + destination;
    QLabel *title = nullptr;
    for (QLabel *label : card.findChildren<QLabel *>())
        if (label->text().startsWith(QStringLiteral("Auto Enter on for")))
            title = label;
    QVERIFY(title);
    QTRY_VERIFY(title->width() > 0);
    QCOMPARE(title->text(), whole); // never elided
    QVERIFY2(title->height() >= title->heightForWidth(title->width()), qPrintable(QString::number(title->height())));
    QVERIFY(card.rect().contains(QRect(title->mapTo(&card, QPoint(0, 0)), title->size())));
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

void WholeTextsTest::smallTextsReadOnTheirBackground()
{
    // The Auto Enter card's quiet buttons on the dark notification card.
    ManualClock clock;
    MemoryScreenProvider screens;
    screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1280, 800), 25)});
    MemoryWindowSurfaces surfaces;
    platform::MemoryServices services;
    AppSettings settings(services.defaults());
    NotificationCardWindow::Services s;
    s.screens = &screens;
    s.surfaces = &surfaces;
    s.clock = &clock;
    NotificationCardContent content;
    content.content = [&settings](QObject *parent) -> QObject * {
        return new AutoEnterOnCard(
            settings, QStringLiteral("Notes"), QStringLiteral("app:notes"), [] {}, qobject_cast<QWidget *>(parent));
    };
    NotificationCardSpec spec;
    NotificationCardWindow card(s, content, {}, spec);
    const QImage cardImage = card.grab().toImage();
    int buttons = 0;
    for (QPushButton *button : card.findChildren<QPushButton *>()) {
        ++buttons;
        const QRect area(button->mapTo(&card, QPoint(0, 0)), button->size());
        QVERIFY2(renderedContrast(cardImage, area) >= 4.5, qPrintable(button->text()));
    }
    QVERIFY(buttons >= 2); // Limit and Undo

    // The key editor's prompt on the popover.
    NotificationCenter notifications;
    VoiceHotkeyStore store(services.defaults());
    ShortcutKeyEditor editor(VoiceHotkeyTarget::Dictation, std::nullopt, store);
    editor.setAutoFillBackground(true); // the popover's window background
    editor.resize(340, editor.sizeHint().height());
    const QImage editorImage = editor.grab().toImage();
    auto *prompt = editor.findChild<QLabel *>(QStringLiteral("shortcut-editor-prompt"));
    QVERIFY(prompt);
    QVERIFY(prompt->text().contains(QStringLiteral("Ctrl")));
    const QRect area(prompt->mapTo(&editor, QPoint(0, 0)), prompt->size());
    QVERIFY2(renderedContrast(editorImage, area) >= 4.5, qPrintable(prompt->text()));
}

void WholeTextsTest::tabShowsWhereTheFocusIs_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("primary (Continue)") << int(GlassButton::Style::Primary);
    QTest::newRow("secondary (Change key)") << int(GlassButton::Style::Secondary);
    QTest::newRow("link (Not now, Skip)") << int(GlassButton::Style::Link);
}

void WholeTextsTest::tabShowsWhereTheFocusIs()
{
    // The onboarding's buttons, reached with Tab, draw a ring round themselves.
    QFETCH(int, style);
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette dark = host.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 40)); // the onboarding's dark glass
    host.setPalette(dark);
    auto *before = new GlassButton(QStringLiteral("Back"), GlassButton::Style::Secondary, 46, &host);
    auto *button = new GlassButton(QStringLiteral("Not now"), GlassButton::Style(style), 46, &host);
    before->setGeometry(0, 0, 120, 46);
    button->setGeometry(0, 60, 160, button->sizeHint().height());
    host.resize(200, 120);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QImage plain = button->grab().toImage();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY2(QTest::qWaitFor([&] { return button->hasFocus(); }), "Tab never reached the button");
    QVERIFY2(button->grab().toImage() != plain, "the focused button looks as it did without the focus");
}

VANTORIX_TEST(WholeTextsTest)
#include "tst_WholeTexts.moc"
