// The bar's change of content on a hand-driven clock: which changes fade the
// new content in, and the web command's text field fading with its row.

#include "floatingbar/BarDisplayMode.h"
#include "support/TakeStateDriver.h"

#include "BarViewRig.h"
#include "support/TestRunner.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace {
// How much is drawn in the area: the sum of its pixels' alpha, in whole pixels.
double ink(const QImage &image, const QRect &area)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    const QRect r = area.intersected(argb.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += qAlpha(argb.pixel(x, y)) / 255.0;
    return sum;
}
} // namespace

class tst_RecordingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentChange_data();
    void contentChange();
    void webCommandFieldFadesWithItsRow();
    void stopButtonEndsTheActiveRecordingMode();
};

void tst_RecordingWindow::contentChange_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("fadeMs");
    // The resting modes share one animation group: the root swaps them at
    // once, and the resting view eases its own content in over 0.15 s.
    QTest::newRow("idle to sign-in: the resting view's ease") << QStringLiteral("signIn") << 150;
    QTest::newRow("idle to allow access: the resting view's ease") << QStringLiteral("allowAccess") << 150;
    QTest::newRow("handle to hover hint: the resting view's ease") << QStringLiteral("hover") << 150;
    QTest::newRow("stand aside to idle: at once") << QStringLiteral("idle") << 0;
    // Another group: the content fades in over 0.3 s.
    QTest::newRow("idle to recording: faded in") << QStringLiteral("recording") << 300;
    QTest::newRow("idle to the typed flash: faded in") << QStringLiteral("flashTyped") << 300;
}

void tst_RecordingWindow::contentChange()
{
    QFETCH(QString, to);
    QFETCH(int, fadeMs);
    // With the glow placement the bar stands aside.
    BarViewRig r(to == "idle" ? QStringLiteral("glow") : QStringLiteral("bottom"));
    r.clock.advance(1000); // the first content has settled
    QCOMPARE(r.controller->displayMode(), to == "idle" ? BarDisplayMode::StandAside : BarDisplayMode::Idle);
    if (to == "signIn") {
        r.defaults.remove(floatingbarsettings::kConnectedUserEmail);
        r.status->refresh();
    } else if (to == "allowAccess") {
        r.microphone = false;
        r.status->refresh();
    } else if (to == "hover") {
        r.status->setHovered(true);
    } else if (to == "idle") {
        r.defaults.setString(floatingbarsettings::kPlacement, QStringLiteral("bottom"));
        r.status->refresh();
    } else if (to == "recording") {
        TakeStateDriver(*r.vm).setIsRecording(true);
    } else if (to == "flashTyped") {
        r.status->flash(TakeFlash::Typed);
    }
    SurfaceRig::deliver();
    QCOMPARE(bardisplaymode::name(r.controller->displayMode()), to == "hover" ? QStringLiteral("idle") : to);
    const QImage atOnce = r.window->grab().toImage();
    r.clock.advance(75);
    const QImage early = r.window->grab().toImage();
    r.clock.advance(75);
    const QImage at150 = r.window->grab().toImage();
    r.clock.advance(250); // every fade is over; the flash is still up (0.7 s)
    const QImage settled = r.window->grab().toImage();
    const QRect all = settled.rect();
    QVERIFY(ink(settled, all) > 50);
    if (fadeMs == 0) {
        QCOMPARE(atOnce, settled);
        return;
    }
    QCOMPARE(ink(atOnce, all), 0.0);
    QVERIFY(ink(early, all) > 0);
    QVERIFY(ink(early, all) < 0.9 * ink(settled, all));
    if (fadeMs == 150)
        QCOMPARE(at150, settled);
    else
        QVERIFY(ink(at150, all) < 0.8 * ink(settled, all));
}

void tst_RecordingWindow::webCommandFieldFadesWithItsRow()
{
    BarViewRig r;
    r.clock.advance(1000);
    VoiceCommand c;
    c.id = QStringLiteral("search");
    c.iconColor = QStringLiteral("#ff7700");
    r.vm->presentPendingWebCommand(c);
    SurfaceRig::deliver();
    QCOMPARE(r.controller->displayMode(), BarDisplayMode::WebCommand);
    QLineEdit *field = r.window->webCommandField();
    QVERIFY(!field->isHidden());
    field->setText(QStringLiteral("WWWWWWWW"));
    const QRect area = field->geometry();
    QVERIFY(area.width() > 40);

    // As the row appears nothing shows, the field's text neither.
    QCOMPARE(ink(r.window->grab().toImage(), area), 0.0);
    r.clock.advance(100);
    const double fading = ink(r.window->grab().toImage(), area);
    r.clock.advance(1000);
    const double shown = ink(r.window->grab().toImage(), area);
    // With the text gone only the row's background is left in the field's place.
    field->clear();
    field->setPlaceholderText({});
    const double background = ink(r.window->grab().toImage(), area);
    QVERIFY(shown > background + 10);
    QVERIFY(fading > 0);
    QVERIFY(fading < 0.6 * shown);
}

void tst_RecordingWindow::stopButtonEndsTheActiveRecordingMode()
{
    BarViewRig r;
    TakeStateDriver(*r.vm).setIsActiveRecordingMode(true);
    SurfaceRig::deliver();
    QCOMPARE(r.controller->displayMode(), BarDisplayMode::ActiveRecordingMode);
    r.clock.advance(1000);
    auto click = [&r](QPointF at) {
        const QPointF global = r.window->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(r.window.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(r.window.get(), &release);
    };
    // The stop button is drawn where the click lands: white in its middle.
    const QImage image = r.window->grab().toImage();
    const QPoint stop(r.window->width() - 34, r.window->height() / 2);
    QCOMPARE(image.pixelColor(stop).name(), QStringLiteral("#ffffff"));
    click(QPointF(stop.x() - 20, stop.y())); // beside it, on the row
    QCOMPARE(r.stopRequests, 0);
    click(QPointF(stop) + QPointF(5, 5));
    QCOMPARE(r.stopRequests, 1);
}

VANTORIX_TEST(tst_RecordingWindow)
#include "tst_RecordingWindow.moc"
