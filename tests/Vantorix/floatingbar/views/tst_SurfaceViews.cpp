// The painted surfaces at a fixed time and seed, compared with reference
// PNGs: the bar in every mode, the island in each phase on a faked 185 × 32
// notch, a compact and an island card, and the glow.

#include "floatingbar/CompactNotificationController.h"

#include "foundation/FoundationSettings.h"
#include "support/TakeStateDriver.h"
#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/IslandNotificationModel.h"
#include "floatingbar/NotchIslandModel.h"
#include "floatingbar/ScreenGlowModel.h"
#include "floatingbar/views/GlowWindow.h"
#include "floatingbar/views/MaterialBackground.h"
#include "floatingbar/views/IslandWindow.h"
#include "floatingbar/views/NotificationCardWindow.h"
#include "floatingbar/views/RecordingWindow.h"

#include "BarViewRig.h"
#include "IconTheme.h"
#include "ReferenceImages.h"
#include "support/TestRunner.h"

#include "home/core/SiteBadge.h"
#include "home/core/SiteFavicon.h"
#include "platform/desktop/memory/MemoryFaviconDatabases.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <QBuffer>

#include <QPainter>
#include <QTest>

class tst_SurfaceViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bar_data();
    void bar();
    void island_data();
    void island();
    void cards();
    void cardBadgesItsSite();
    void glow();
    void glowFramesInARow();
    void material_data();
    void material();
};

void tst_SurfaceViews::bar_data()
{
    QTest::addColumn<QString>("state");
    for (const char *s : {"idle", "hover", "signIn", "allowAccess", "recording", "recordingChat", "recordingTranslated",
                          "working", "flashTyped", "flashLimitReached", "demo", "activeRecordingMode",
                          "commandExecuted", "webCommand", "standAside"})
        QTest::newRow(s) << QString::fromLatin1(s);
}

void tst_SurfaceViews::bar()
{
    QFETCH(QString, state);
    IconTheme icons; // the shortcuts' symbols
    QVERIFY(icons.use());
    BarViewRig r(state == "standAside" ? QStringLiteral("glow") : QStringLiteral("bottom"));
    TakeStateDriver(*r.vm).setAudioLevel(0.6f);
    if (state == "hover")
        r.status->setHovered(true);
    if (state == "signIn") {
        r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
        r.status->refresh();
    }
    if (state == "allowAccess") {
        r.microphone = false;
        r.status->refresh();
    }
    if (state == "recording" || state == "recordingChat" || state == "recordingTranslated" || state == "standAside")
        TakeStateDriver(*r.vm).setIsRecording(true);
    if (state == "recordingChat")
        r.vm->prepareTake(RecordingMode::ChatCompletion);
    if (state == "recordingTranslated") {
        r.vm->preferences().setTranslationEnabled(true);
        r.vm->preferences().setSelectedTranslationLanguage(QStringLiteral("es"));
    }
    if (state == "working")
        TakeStateDriver(*r.vm).setIsTranscribing(true);
    if (state == "flashTyped")
        r.status->flash(TakeFlash::Typed);
    if (state == "flashLimitReached")
        r.status->flash(TakeFlash::LimitReached);
    if (state == "demo")
        r.status->showDemo(10);
    if (state == "activeRecordingMode") {
        TakeStateDriver::take(*r.vm).activeRecordingTitle = QStringLiteral("Weekly planning with the design team");
        TakeStateDriver(*r.vm).setIsActiveRecordingMode(true);
    }
    if (state == "commandExecuted")
        r.vm->flashExecutedCommand(QStringLiteral("globe"), QColor(QStringLiteral("#22aa66")), std::nullopt, 30);
    if (state == "webCommand") {
        VoiceCommand c;
        c.id = QStringLiteral("search");
        c.iconName = QStringLiteral("magnifyingglass");
        c.iconColor = QStringLiteral("#ff7700");
        r.vm->presentPendingWebCommand(c);
    }
    for (int i = 0; i < 12; ++i)
        r.window->stepMeters();
    const QString name = QStringLiteral("bar-") + state;
    QCOMPARE(bardisplaymode::name(r.controller->displayMode()),
             state == "hover"                    ? QStringLiteral("idle")
                 : state.startsWith("recording") ? QStringLiteral("recording")
                                                 : state);
    const QString difference = referenceimages::check(name, r.render());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SurfaceViews::island_data()
{
    QTest::addColumn<int>("phase");
    QTest::newRow("listening") << int(NotchIslandPhase::Listening);
    QTest::newRow("writing") << int(NotchIslandPhase::Writing);
    QTest::newRow("typed") << int(NotchIslandPhase::Typed);
    QTest::newRow("limitReached") << int(NotchIslandPhase::LimitReached);
}

void tst_SurfaceViews::island()
{
    QFETCH(int, phase);
    SurfaceRig r(QStringLiteral("notch"), true);
    MemoryWindowSurfaces surfaces;
    NotchIslandModel model(r.clock.now());
    model.setNotch(NotchGeometry{QRectF(0, 0, 1512, 982), 185, 32});
    model.setPhase(NotchIslandPhase(phase));
    TakeStateDriver(*r.vm).setAudioLevel(0.5f);
    IslandWindow::Services s;
    s.model = &model;
    s.viewModel = r.vm.get();
    s.status = r.status.get();
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    IslandWindow w(s);
    w.setFrame(QRectF(1512 / 2.0 - 202.5, 982 - 48, 405, 48));
    model.setOpen(true);
    for (int i = 0; i < 10; ++i)
        w.stepMeter();
    r.clock.advance(75 * 1000); // 1:15 into the take
    QCOMPARE(w.openness(), 1.0);
    const islandpainter::IslandScene scene = w.scene();
    QCOMPARE(scene.size.openWidth, 185 + 2 * scene.size.wing + 12);
    const QString difference = referenceimages::check(
        QStringLiteral("island-") + QString::fromLatin1(QTest::currentDataTag()), w.grab().toImage());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SurfaceViews::cards()
{
    SurfaceRig r;
    MemoryWindowSurfaces surfaces;
    NotificationCardWindow::Services s;
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    NotificationCardContent content;
    content.message = QStringLiteral("Auto Enter sent your message in the chat window of the browser");
    content.actionTitle = QStringLiteral("Undo");
    content.secondaryTitle = QStringLiteral("Settings");
    QImage icon(46, 46, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 240));
    content.icon = icon;
    NotificationCardSpec compact;
    compact.width = 400;
    NotificationCardWindow card(s, content, {}, compact);
    // The secondary button stands left of the primary one; the close button last.
    QVERIFY(card.secondaryButtonRect().right() < card.actionButtonRect().left());
    QVERIFY(card.actionButtonRect().right() < card.closeButtonRect().left());
    // The message wraps at its words, whole, and the card grows to its lines.
    QVERIFY(card.messageLines().size() > 1);
    QCOMPARE(card.messageLines().join(QString()), content.message);
    QVERIFY(card.height() > 52);
    QString difference = referenceimages::check(QStringLiteral("card-compact"), card.grab().toImage());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    IslandNotificationModel model;
    NotificationCardSpec islandSpec;
    islandSpec.kind = NotificationCardKind::Island;
    islandSpec.width = 405;
    islandSpec.height = 78;
    islandSpec.notchWidth = 185;
    islandSpec.island = &model;
    content.secondaryTitle.reset();
    NotificationCardWindow islandCard(s, content, {}, islandSpec);
    islandCard.resize(405, 78);
    model.setOpen(true);
    r.clock.advance(1000);
    difference = referenceimages::check(QStringLiteral("card-island"), islandCard.grab().toImage());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

// A card about a site carries the site's icon on the application's: asked
// for when the card shows, drawn when it arrives.
void tst_SurfaceViews::cardBadgesItsSite()
{
    SurfaceRig r;
    MemoryWindowSurfaces surfaces;
    MemoryFaviconDatabases browsers;
    QImage siteIcon(32, 32, QImage::Format_ARGB32);
    siteIcon.fill(QColor(220, 30, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    siteIcon.save(&buffer, "PNG");
    browsers.icons.insert(QStringLiteral("example.com"), png);
    SiteFavicon favicons(
        r.clock,
        [](QUrl) -> QCoro::Task<SiteFavicon::Answer> {
            co_return {404, {}, {}};
        },
        &browsers);
    NotificationCardWindow::Services s;
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    s.favicons = &favicons;
    NotificationCardContent content;
    content.message = QStringLiteral("Turn on Auto Enter here?");
    content.site = QStringLiteral("https://www.example.com/chat");
    QImage icon(46, 46, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 120, 240));
    content.icon = icon;
    NotificationCardSpec compact;
    NotificationCardWindow card(s, content, {}, compact);
    const QImage before = card.grab().toImage();
    card.show();
    QTRY_VERIFY(favicons.cachedIcon(QStringLiteral("example.com")).has_value());
    QCOMPARE(browsers.asked(), QStringList{QStringLiteral("example.com")});
    const QImage after = card.grab().toImage();
    // The badge's middle: the site's red where the application's blue was.
    const double scale = before.devicePixelRatio();
    QPoint badge;
    for (int y = 0; y < before.height() && badge.isNull(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixelColor(x, y) == QColor(40, 120, 240)) {
                // The icon's square starts here: 23 points on a side.
                const QRectF square(x / scale, y / scale, 23, 23);
                badge = (sitebadge::badgeRect(square).center() * scale).toPoint();
                break;
            }
    QVERIFY(!badge.isNull());
    QCOMPARE(after.pixelColor(badge), QColor(220, 30, 30));
    QVERIFY(before.pixelColor(badge) != QColor(220, 30, 30));
}

void tst_SurfaceViews::glow()
{
    SurfaceRig r(QStringLiteral("glow"));
    MemoryWindowSurfaces surfaces;
    ScreenGlowModel model;
    GlowWindow::Services s;
    s.model = &model;
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    GlowWindow w(s);
    model.setLevel(0.5);
    model.setOn(true);
    r.clock.advance(1000);
    QCOMPARE(w.depth(0), 30 + 84 * 0.5);
    QImage image(480, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        w.paintGlow(p, QSizeF(image.size()), 100.0);
    }
    QString difference = referenceimages::check(QStringLiteral("glow-listening"), image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    model.setPhase(ScreenGlowPhase::Working);
    model.setChat(true);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        w.paintGlow(p, QSizeF(image.size()), 100.0);
    }
    difference = referenceimages::check(QStringLiteral("glow-working-chat"), image);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_SurfaceViews::glowFramesInARow()
{
    // A glow that has shown other frames (other angles, depths and phases)
    // paints a frame exactly as a glow that paints only that one.
    SurfaceRig r(QStringLiteral("glow"));
    MemoryWindowSurfaces surfaces;
    ScreenGlowModel shown, fresh;
    GlowWindow::Services s;
    s.screens = &r.screens;
    s.surfaces = &surfaces;
    s.clock = &r.clock;
    s.model = &shown;
    GlowWindow a(s);
    s.model = &fresh;
    GlowWindow b(s);
    for (ScreenGlowModel *m : {&shown, &fresh}) {
        m->setOn(true);
        m->setLevel(0.2);
    }
    r.clock.advance(1000);
    auto paint = [](GlowWindow &w, double t, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        w.paintGlow(p, QSizeF(size), t);
        p.end();
        return image;
    };
    const QSize size(480, 300);
    for (double t : {100.0, 100.3, 101.0}) {
        shown.setLevel(t == 100.3 ? 0.9 : 0.4);
        paint(a, t, size);
    }
    shown.setPhase(ScreenGlowPhase::Working);
    paint(a, 102.0, size);
    shown.setPhase(ScreenGlowPhase::Listening);
    shown.setLevel(0.6);
    fresh.setLevel(0.6);
    QCOMPARE(paint(a, 103.7, size), paint(b, 103.7, size));
    // So low that the top and bottom bands meet.
    QCOMPARE(paint(a, 104.1, QSize(300, 120)), paint(b, 104.1, QSize(300, 120)));

    // The bands written straight into a clear image look as painted ones:
    // a painter clipped to the whole image paints them piece by piece.
    for (double level : {0.0, 0.6, 1.0}) {
        fresh.setLevel(level);
        QImage painted(size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            p.setClipRect(painted.rect());
            b.paintGlow(p, QSizeF(size), 105.3);
        }
        QCOMPARE(paint(b, 105.3, size), painted);
    }
}

void tst_SurfaceViews::material_data()
{
    QTest::addColumn<bool>("compositing");
    QTest::newRow("with a compositing manager: blur behind") << true;
    QTest::newRow("without: the outline is cut") << false;
}

void tst_SurfaceViews::material()
{
    QFETCH(bool, compositing);
    MemoryWindowSurfaces surfaces;
    surfaces.compositing = compositing;
    MaterialBackground w(new QWidget, surfaces, 22);
    w.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    w.resize(300, 200);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const quintptr id = quintptr(w.winId());
    const QRegion shape = w.shape();
    QVERIFY(!shape.contains(QPoint(1, 1))); // the rounded corner
    QVERIFY(shape.contains(QPoint(150, 100)));
    if (compositing) {
        QCOMPARE(surfaces.blurRegions.value(id), shape);
        QVERIFY(!surfaces.boundingRegions.contains(id));
    } else {
        QCOMPARE(surfaces.boundingRegions.value(id), shape);
        QVERIFY(surfaces.blurRegions.value(id).isEmpty());
    }
    // Drawn: clear in the corner, the dark material inside.
    const QImage image = w.grab().toImage();
    QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
    const QColor inside = image.pixelColor(150, 100);
    QVERIFY(inside.alpha() > 200);
    QVERIFY(inside.lightness() < 60);
}

VANTORIX_TEST(tst_SurfaceViews)
#include "tst_SurfaceViews.moc"
