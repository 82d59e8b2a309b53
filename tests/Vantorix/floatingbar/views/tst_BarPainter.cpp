// The bar's outline without a compositing manager is worked out from its
// capsule or handle alone: it must cut exactly the pixels the whole scene
// draws at least half opaque, in every mode, at every device pixel ratio.

#include "floatingbar/BarPalette.h"
#include "floatingbar/views/BarPainter.h"
#include "floatingbar/views/SurfaceWindow.h"
#include "foundation/FoundationSettings.h"

#include "BarViewRig.h"
#include "support/TestRunner.h"

#include <QPainter>
#include <QTest>

Q_DECLARE_METATYPE(barpainter::BarScene)

namespace {

constexpr QSize kBarWindow(315, 56);

QImage clearBarPicture(qreal ratio)
{
    QImage picture((QSizeF(kBarWindow) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    return picture;
}

// Where the two regions differ, for the failure message.
QString regionDifference(const QRegion &painted, const QRegion &outline)
{
    const QRect extra = (outline - painted).boundingRect();
    const QRect missing = (painted - outline).boundingRect();
    return QStringLiteral("outline has extra pixels in %1,%2 %3x%4; lacks pixels in %5,%6 %7x%8")
        .arg(extra.x())
        .arg(extra.y())
        .arg(extra.width())
        .arg(extra.height())
        .arg(missing.x())
        .arg(missing.y())
        .arg(missing.width())
        .arg(missing.height());
}

} // namespace

class tst_BarPainter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outlineIsWhatTheSceneDraws_data();
    void outlineIsWhatTheSceneDraws();
    void windowOutlineIsWhatItShows_data();
    void windowOutlineIsWhatItShows();
};

void tst_BarPainter::outlineIsWhatTheSceneDraws_data()
{
    QTest::addColumn<barpainter::BarScene>("scene");
    using barpainter::BarScene;
    const auto scene = [](BarDisplayMode mode) {
        BarScene s;
        s.mode = mode;
        return s;
    };
    QTest::newRow("resting handle") << scene(BarDisplayMode::Idle);
    BarScene hint = scene(BarDisplayMode::Idle);
    hint.isHovered = true;
    hint.holdKeys = {QStringLiteral("Right Ctrl"), QStringLiteral("Shift")};
    QTest::newRow("hover hint") << hint;
    BarScene signedOut = scene(BarDisplayMode::SignIn);
    signedOut.isSignedOut = true;
    signedOut.isHovered = true; // the highlighted prompt
    QTest::newRow("sign-in prompt, hovered") << signedOut;
    BarScene access = scene(BarDisplayMode::AllowAccess);
    access.missingAccess = MissingAccess::Accessibility;
    QTest::newRow("access prompt") << access;
    BarScene unreachable = scene(BarDisplayMode::Idle);
    unreachable.isServiceUnreachable = true;
    QTest::newRow("service unreachable") << unreachable;
    BarScene recording = scene(BarDisplayMode::Recording);
    recording.audioLevel = 1; // the state dot's widest halo
    QTest::newRow("recording") << recording;
    BarScene chat = recording;
    chat.recordingMode = RecordingMode::ChatCompletion; // a highlighted capsule with a label
    QTest::newRow("recording a chat") << chat;
    BarScene translating = recording;
    translating.translationTarget = QStringLiteral("de");
    QTest::newRow("recording a translation") << translating;
    QTest::newRow("demo") << scene(BarDisplayMode::Demo);
    QTest::newRow("writing") << scene(BarDisplayMode::Working);
    QTest::newRow("typed") << scene(BarDisplayMode::FlashTyped);
    QTest::newRow("limit reached") << scene(BarDisplayMode::FlashLimitReached);
    BarScene command = scene(BarDisplayMode::CommandExecuted);
    command.commandColor = barpalette::brandBlue();
    command.commandIcon = QStringLiteral("checkmark");
    QTest::newRow("command executed") << command;
    BarScene active = scene(BarDisplayMode::ActiveRecordingMode);
    active.activeRecordingTitle = QStringLiteral("A meeting with a long title");
    QTest::newRow("active recording") << active;
    BarScene web = scene(BarDisplayMode::WebCommand);
    web.webCommandInput = QStringLiteral("weather");
    QTest::newRow("web command") << web;
    QTest::newRow("standing aside") << scene(BarDisplayMode::StandAside);
}

void tst_BarPainter::outlineIsWhatTheSceneDraws()
{
    QFETCH(barpainter::BarScene, scene);
    const LevelMeter meter(LevelMeter::Kind::Bar, 7), activeMeter(LevelMeter::Kind::ActiveMode, 8);
    const QRectF bounds(QPointF(0, 0), QSizeF(kBarWindow));
    // At 1 the capsule comes from its cached picture, at 2 it is drawn directly.
    for (const qreal ratio : {1.0, 2.0}) {
        QImage whole = clearBarPicture(ratio), outline = clearBarPicture(ratio);
        {
            QPainter p(&whole);
            // Settled: past every fade and pop-in of the content.
            barpainter::paintScene(p, bounds, scene, 1.3, meter, activeMeter, 0);
        }
        {
            QPainter p(&outline);
            barpainter::paintOutline(p, barpainter::sceneFrame(bounds, scene));
        }
        const QRegion painted = surfacewindow::drawnRegion(whole);
        const QRegion cut = surfacewindow::drawnRegion(outline);
        QCOMPARE(painted.isEmpty(), scene.mode == BarDisplayMode::StandAside);
        QVERIFY2(cut == painted, qPrintable(QStringLiteral("ratio %1: ").arg(ratio) + regionDifference(painted, cut)));
    }
}

void tst_BarPainter::windowOutlineIsWhatItShows_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("resting handle") << "handle";
    QTest::newRow("hover hint") << "hint";
    QTest::newRow("signed out") << "signedOut";
}

// The window itself, without a compositing manager: the outline it gives the
// window system is the settled picture it shows.
void tst_BarPainter::windowOutlineIsWhatItShows()
{
    QFETCH(QString, state);
    BarViewRig r;
    r.surfaces.compositing = false;
    r.controller->showBar();
    QVERIFY(r.window->isVisible());
    if (state == "hint")
        r.status->setHovered(true);
    if (state == "signedOut") {
        r.defaults.remove(foundationsettings::kConnectedUserEmail.name);
        r.status->refresh();
        QVERIFY(r.status->isSignedOut());
    }
    const auto cutIsShown = [&r] {
        const QRegion painted = surfacewindow::drawnRegion(r.render());
        const QRegion cut = r.surfaces.boundingRegions.value(quintptr(r.window->winId()));
        return cut == painted && !painted.isEmpty() ? QString() : regionDifference(painted, cut);
    };
    QVERIFY2(cutIsShown().isEmpty(), qPrintable(cutIsShown()));
    // The hint goes with the pointer: the outline is the handle's again (an
    // outline is kept until what it is worked out from changes).
    if (state == "hint") {
        const QRegion hint = r.surfaces.boundingRegions.value(quintptr(r.window->winId()));
        r.status->setHovered(false);
        QVERIFY(r.surfaces.boundingRegions.value(quintptr(r.window->winId())) != hint);
        QVERIFY2(cutIsShown().isEmpty(), qPrintable(cutIsShown()));
    }
}

VANTORIX_TEST(tst_BarPainter)
#include "tst_BarPainter.moc"
