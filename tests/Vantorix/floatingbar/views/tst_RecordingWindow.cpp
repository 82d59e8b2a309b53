// The bar on a hand-driven clock: which changes of content fade, the level
// meter's bars easing between steps, and the web command's text field fading
// with its row.

#include "floatingbar/BarDisplayMode.h"

#include "foundation/FoundationSettings.h"
#include "support/TakeStateDriver.h"

#include "BarViewRig.h"
#include "support/TestRunner.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>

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

// How much white is drawn in the area: the sum of its pixels' least channel
// (premultiplied), in whole pixels; the bar's text is the white there.
double light(const QImage &image, const QRect &area)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    const QRect r = area.intersected(argb.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb px = argb.pixel(x, y);
            sum += std::min({qRed(px), qGreen(px), qBlue(px)}) / 255.0;
        }
    return sum;
}

// How two pictures differ: in how many pixels, by how much at most.
QString differences(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return QStringLiteral("sizes differ");
    int pixels = 0, most = 0;
    QPoint first;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            if (d > 0 && pixels++ == 0)
                first = QPoint(col, row);
            most = std::max(most, d);
        }
    return QStringLiteral("%1 pixels differ, by up to %2, the first at %3,%4")
        .arg(pixels)
        .arg(most)
        .arg(first.x())
        .arg(first.y());
}

// The tallest bar drawn in the area: the longest run of nearly white pixels
// down one column (the meter's bars are the only white there).
int tallestWhiteRun(const QImage &image, const QRect &area)
{
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    int tallest = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        int run = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb px = rgb.pixel(x, y);
            run = std::min({qRed(px), qGreen(px), qBlue(px)}) > 128 && qAlpha(px) > 128 ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    }
    return tallest;
}
} // namespace

class tst_RecordingWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentChange_data();
    void contentChange();
    void meterBarsEaseBetweenSteps_data();
    void meterBarsEaseBetweenSteps();
    void webCommandFieldFadesWithItsRow();
    void stopButtonEndsTheActiveRecordingMode();
    void serviceUnreachableShowsItsWholeTitle();
    void modeLabelShowsAsSoonAsTheTakeTurns_data();
    void modeLabelShowsAsSoonAsTheTakeTurns();
};

void tst_RecordingWindow::contentChange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("fadeMs");
    // The old content's opacity 75 ms into the change.
    QTest::addColumn<double>("outgoingAt75");
    // Whether some of the old content lies where the new draws nothing.
    QTest::addColumn<bool>("fadesOutAlone");
    // The resting modes share one animation group: the root swaps them at
    // once, and the resting view cross-fades its own content with an
    // ease-out over 0.15 s (0.6846 of the way at half its time).
    QTest::newRow("idle to sign-in: the resting view's ease") << "idle"
                                                              << "signIn" << 150 << 0.3154 << false;
    QTest::newRow("idle to allow access: the resting view's ease") << "idle"
                                                                   << "allowAccess" << 150 << 0.3154 << false;
    QTest::newRow("handle to hover hint: the resting view's ease") << "idle"
                                                                   << "hover" << 150 << 0.3154 << false;
    QTest::newRow("stand aside to idle: at once") << "standAside"
                                                  << "idle" << 0 << 0.0 << false;
    // Another group: the spring (response 0.3 s, damping 0.8; 0.5257 of the
    // way after 75 ms) fades the old content out and the new in.
    QTest::newRow("idle to recording: the spring") << "idle"
                                                   << "recording" << 300 << 0.4743 << false;
    QTest::newRow("idle to the typed flash: the spring") << "idle"
                                                         << "flashTyped" << 300 << 0.4743 << false;
    QTest::newRow("recording ended: the take fades out") << "recording"
                                                         << "idle" << 300 << 0.4743 << true;
    QTest::newRow("web command closed: its row fades out, text and all") << "webCommand"
                                                                         << "idle" << 300 << 0.4743 << true;
}

void tst_RecordingWindow::contentChange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, fadeMs);
    QFETCH(double, outgoingAt75);
    QFETCH(bool, fadesOutAlone);
    // With the glow placement the bar stands aside.
    BarViewRig r(from == "standAside" ? QStringLiteral("glow") : QStringLiteral("bottom"));
    if (from == "recording") {
        TakeStateDriver(*r.vm).setIsRecording(true);
    } else if (from == "webCommand") {
        VoiceCommand c;
        c.id = QStringLiteral("search");
        r.vm->presentPendingWebCommand(c);
    }
    SurfaceRig::deliver();
    QCOMPARE(bardisplaymode::name(r.controller->displayMode()), from);
    if (from == "webCommand") {
        r.window->webCommandField()->setText(QStringLiteral("WWWWWWWW"));
        r.window->webCommandField()->setReadOnly(true); // no blinking caret in the pictures
    }
    r.clock.advance(1000); // the first content has settled
    const QImage before = r.window->grab().toImage();

    if (to == "signIn") {
        r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
        r.status->refresh();
    } else if (to == "allowAccess") {
        r.microphone = false;
        r.status->refresh();
    } else if (to == "hover") {
        r.status->setHovered(true);
    } else if (to == "idle" && from == "standAside") {
        r.defaults.setString(floatingbarsettings::kPlacement.name, QStringLiteral("bottom"));
        r.status->refresh();
    } else if (to == "idle" && from == "recording") {
        TakeStateDriver(*r.vm).setIsRecording(false);
    } else if (to == "idle") {
        r.vm->dismissPendingWebCommand();
    } else if (to == "recording") {
        TakeStateDriver(*r.vm).setIsRecording(true);
    } else if (to == "flashTyped") {
        r.status->flash(TakeFlash::Typed);
    }
    SurfaceRig::deliver();
    QCOMPARE(bardisplaymode::name(r.controller->displayMode()), to == "hover" ? QStringLiteral("idle") : to);
    const QImage atOnce = r.window->grab().toImage();
    r.clock.advance(75);
    const QImage mid = r.window->grab().toImage();
    r.clock.advance(75);
    const QImage at150 = r.window->grab().toImage();
    r.clock.advance(250); // every fade is over; the flash is still up (0.7 s)
    const QImage settled = r.window->grab().toImage();
    QVERIFY(std::max(ink(before, before.rect()), ink(settled, settled.rect())) > 50);
    if (fadeMs == 0) {
        QCOMPARE(atOnce, settled);
        return;
    }
    // At the change the old content is still whole, then both show.
    QVERIFY2(atOnce == before, qPrintable(differences(atOnce, before)));
    QVERIFY(mid != before);
    QVERIFY(mid != settled);
    if (fadeMs == 150)
        QCOMPARE(at150, settled);
    // Where only the old content was drawn, it fades out along the curve.
    const QImage b = before.convertToFormat(QImage::Format_ARGB32);
    const QImage m = mid.convertToFormat(QImage::Format_ARGB32);
    const QImage s = settled.convertToFormat(QImage::Format_ARGB32);
    double oldInk = 0, leftInk = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (qAlpha(s.pixel(x, y)) == 0) {
                oldInk += qAlpha(b.pixel(x, y)) / 255.0;
                leftInk += qAlpha(m.pixel(x, y)) / 255.0;
            }
    if (fadesOutAlone)
        QVERIFY(oldInk > 50);
    if (oldInk > 20)
        QVERIFY2(std::abs(leftInk / oldInk - outgoingAt75) < 0.02,
                 qPrintable(QStringLiteral("%1 of the old content left").arg(leftInk / oldInk)));
}

void tst_RecordingWindow::meterBarsEaseBetweenSteps_data()
{
    // Milliseconds after a step, and the share of the way from the heights
    // shown at the step to the step's heights (ease-in-out over 0.08 s).
    QTest::addColumn<int>("ms");
    QTest::addColumn<double>("share");
    QTest::newRow("at the step: where the bars were") << 0 << 0.0;
    QTest::newRow("a display link tick in: slow start") << 16 << 0.0817;
    QTest::newRow("a quarter of the time") << 20 << 0.1292;
    QTest::newRow("half the time: half the way") << 40 << 0.5;
    QTest::newRow("three quarters: slow end") << 60 << 0.8708;
    QTest::newRow("at the next step's time: there") << 80 << 1.0;
    QTest::newRow("later, no step yet: stays") << 200 << 1.0;
}

void tst_RecordingWindow::meterBarsEaseBetweenSteps()
{
    QFETCH(int, ms);
    QFETCH(double, share);
    BarViewRig r;
    r.vm->preferences().setVisualizationDamping(1.0); // each step goes all the way to its target
    TakeStateDriver(*r.vm).setAudioLevel(1.0f);
    TakeStateDriver(*r.vm).setIsRecording(true);
    SurfaceRig::deliver();
    QCOMPARE(r.controller->displayMode(), BarDisplayMode::Recording);
    r.clock.advance(1000); // the content has faded in; the bars are flat
    const qint64 stepAt = r.clock.monotonicMs();
    r.window->stepMeters();
    const LevelMeter &meter = r.window->meter();
    double target = 0;
    for (int i = 0; i < meter.count(); ++i)
        target = std::max(target, meter.height(i));
    QVERIFY(target > 10); // a long way up from 2.5

    r.clock.advance(ms);
    for (int i = 0; i < meter.count(); ++i) {
        const double expected = 2.5 + (meter.height(i) - 2.5) * share;
        QVERIFY2(std::abs(meter.shownHeight(i, stepAt + ms) - expected) < 0.01, qPrintable(QString::number(i)));
    }
    // Drawn so: the tallest bar within a pixel of its eased height.
    const QImage image = r.window->grab().toImage();
    const QRect live = barpainter::liveArea(QRectF(r.window->rect()), r.window->scene()).toAlignedRect();
    const double drawn = tallestWhiteRun(image, live);
    const double eased = 2.5 + (target - 2.5) * share;
    QVERIFY2(std::abs(drawn - eased) <= 1.0, qPrintable(QStringLiteral("drawn %1, eased %2").arg(drawn).arg(eased)));
}

void tst_RecordingWindow::webCommandFieldFadesWithItsRow()
{
    BarViewRig r;
    r.clock.advance(1000);
    // The bar at rest has no text field (making one loads a font).
    QVERIFY(!r.window->findChild<QLineEdit *>());
    VoiceCommand c;
    c.id = QStringLiteral("search");
    c.iconColor = QStringLiteral("#ff7700");
    r.vm->presentPendingWebCommand(c);
    SurfaceRig::deliver();
    QCOMPARE(r.controller->displayMode(), BarDisplayMode::WebCommand);
    QLineEdit *field = r.window->webCommandField();
    QCOMPARE(r.window->findChildren<QLineEdit *>(), QList<QLineEdit *>{field});
    QVERIFY(!field->isHidden());
    const QString text = QStringLiteral("WWWWWWWW");
    field->setText(text);
    field->setPlaceholderText({});
    const QRect area = field->geometry();
    QVERIFY(area.width() > 40);
    // The white the text adds to the field's place (the old content fading
    // out and the row's background lie there too).
    auto textInk = [&] {
        const double with = light(r.window->grab().toImage(), area);
        field->clear();
        const double without = light(r.window->grab().toImage(), area);
        field->setText(text);
        return with - without;
    };

    // As the row appears the field's text does not show.
    QCOMPARE(textInk(), 0.0);
    r.clock.advance(100);
    const double fading = textInk();
    r.clock.advance(1000);
    const double shown = textInk();
    QVERIFY(shown > 10);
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

void tst_RecordingWindow::serviceUnreachableShowsItsWholeTitle()
{
    BarViewRig r;
    SurfaceRig::deliver();
    const QImage handle = r.render();
    r.status->setServiceConnected(false);
    r.clock.advance(FloatingBarStatus::serviceUnreachableGraceMs);
    SurfaceRig::deliver();
    QCOMPARE(bardisplaymode::name(r.controller->displayMode()), QStringLiteral("idle"));
    const QImage shown = r.render();
    // The drawn pill: wider than the handle, inside the window with room to
    // spare (its text is whole), and all of it within the clickable pill.
    QRect drawn;
    const QImage argb = shown.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(argb.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 1, 1);
    QVERIFY2(drawn.width() > 140, qPrintable(QStringLiteral("%1 wide").arg(drawn.width())));
    QVERIFY(drawn.left() > 0 && drawn.right() < argb.width() - 1);
    const QRectF pill = r.controller->visiblePillRect();
    QVERIFY2(
        pill.contains(QRectF(drawn).adjusted(3, 3, -3, -3)),
        qPrintable(
            QStringLiteral("drawn %1,%2 %3x%4").arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())));
    // Its title is white text over the pill.
    QVERIFY(light(shown, drawn) > light(handle, drawn) + 100);

    // Connected again: back to the resting handle.
    r.status->setServiceConnected(true);
    SurfaceRig::deliver();
    QVERIFY2(r.render() == handle, qPrintable(differences(r.render(), handle)));
}

namespace {
// Counts the paints a widget gets.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void tst_RecordingWindow::modeLabelShowsAsSoonAsTheTakeTurns_data()
{
    QTest::addColumn<QString>("turn");
    QTest::newRow("Shift: chat") << "chat";
    QTest::newRow("Alt: a translation") << "translation";
}

// A modifier pressed while the user is still silent turns the take: the
// capsule widens to its label and is painted at once, with no move of the
// meter (the hand-driven clock stands still, so the bars never move).
void tst_RecordingWindow::modeLabelShowsAsSoonAsTheTakeTurns()
{
    QFETCH(QString, turn);
    BarViewRig r;
    r.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(r.window.get()));
    TakeStateDriver(*r.vm).setIsRecording(true);
    SurfaceRig::deliver();
    QCOMPARE(r.controller->displayMode(), BarDisplayMode::Recording);
    r.clock.advance(1000);
    // The fade-in is over: the bar's frame-by-frame repaints stop, and only
    // the meter's steps (80 ms) go on.
    const QList<QTimer *> timers = r.window->findChildren<QTimer *>();
    QTRY_VERIFY(std::none_of(timers.cbegin(), timers.cend(), [](const QTimer *t) {
        return t->isActive() && !t->isSingleShot() && t->interval() < 80;
    }));
    r.window->repaint();
    const quintptr id = quintptr(r.window->winId());
    const int plainWidth = r.surfaces.boundingRegions.value(id).boundingRect().width();
    QVERIFY(plainWidth > 20);
    const QImage plain = r.window->grab().toImage();

    PaintCounter counter;
    r.window->installEventFilter(&counter);
    if (turn == QLatin1String("chat"))
        r.vm->prepareTake(RecordingMode::ChatCompletion);
    else
        r.vm->translateNextTake(TakeTranslation{QStringLiteral("en"), QStringLiteral("es")});
    QTRY_VERIFY(counter.paints > 0);
    QTRY_VERIFY2(r.surfaces.boundingRegions.value(id).boundingRect().width() > plainWidth + 10,
                 qPrintable(QStringLiteral("%1 wide, %2 before")
                                .arg(r.surfaces.boundingRegions.value(id).boundingRect().width())
                                .arg(plainWidth)));
    // The wider capsule and its label are in the picture.
    const QImage turned = r.window->grab().toImage();
    QVERIFY(ink(turned, turned.rect()) > ink(plain, plain.rect()) + 100);
}

VANTORIX_TEST(tst_RecordingWindow)
#include "tst_RecordingWindow.moc"
