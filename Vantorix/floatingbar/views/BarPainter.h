#pragma once
// Drawing of the bar's pieces: the capsule, the level indicators, the small
// symbols, and the content of every display mode, at a given time. Pure
// functions of their arguments; the bar widget only calls them.

#include "floatingbar/BarContent.h"
#include "floatingbar/BarDisplayMode.h"
#include "floatingbar/LevelMeter.h"
#include "floatingbar/TakeFlash.h"
#include "foundation/RecordingMode.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

namespace barpainter {

QFont systemFont(double pointSize, QFont::Weight weight);
double textWidth(const QString &text, const QFont &font);

// The capsule around a content row of the given width, centred at `centre`:
// 11 pt insets, 26 pt high, base, tint, material, hairline and outline, with
// its two shadows. Returns the content rectangle.
QRectF paintCapsule(QPainter &p, QPointF centre, double contentWidth, const QColor &tint, bool highlighted);

void paintStateDot(QPainter &p, QPointF centre, const QColor &color, double level);
// The radius of the state dot's halo at that level.
double stateDotHaloRadius(double level);
// Bars from left to right at `left`, centred vertically on `midY`, as high as
// they show at `atMs` (by default at their heights).
double meterWidth(int count);
void paintMeter(QPainter &p, double left, double midY, const LevelMeter &meter, int count,
                qint64 atMs = std::numeric_limits<qint64>::max());
void paintActiveMeter(QPainter &p, double left, double midY, const LevelMeter &meter, qint64 atMs);
// seconds: time since the view appeared.
void paintSpinner(QPainter &p, QPointF centre, const QColor &color, double seconds);
void paintWritingDots(QPainter &p, double left, double midY, double seconds);
void paintCheckmark(QPainter &p, QPointF centre, double size, const QColor &color);
void paintXmark(QPainter &p, QPointF centre, double size, const QColor &color);
void paintChevron(QPainter &p, QPointF centre, double size, const QColor &color);

// The hover hint's keycaps when no shortcut is known: "fn".
QStringList defaultHoldKeys();

// What the bar shows, gathered by the widget from the view model and status.
struct BarScene {
    BarDisplayMode mode = BarDisplayMode::Idle;
    RecordingMode recordingMode = RecordingMode::Transcription;
    std::optional<QString> translationTarget; // dictation takes only
    double audioLevel = 0;
    bool isHovered = false;
    bool isSignedOut = false;
    std::optional<MissingAccess> missingAccess;
    bool isServiceUnreachable = false;
    QStringList holdKeys = defaultHoldKeys();
    QString commandIcon;
    QColor commandColor;
    std::optional<QString> activeRecordingTitle;
    QString webCommandIcon; // the pending web command's symbol
    QString webCommandInput;
};

// Where the parts of a mode that change between frames are drawn (the state
// dot and level meter while recording, the pulse and meter of the active
// mode, the spinner and dots while writing); the rest of the bar only changes
// with the scene. Empty for the other modes: they repaint whole.
QRectF liveArea(const QRectF &bounds, const BarScene &scene);

// The side of a shortcut's symbol (the executed command's, the web command's).
constexpr double kSymbolSize = 14;

// The centre and radius of the active recording mode's stop button.
QPointF activeModeStopCentre(const QRectF &bounds);
constexpr double kActiveModeStopRadius = 9;

// What gives the bar its outline: the capsule (its content width, tint and
// highlight) or the resting handle; nothing while the bar stands aside.
// Everything else of a scene is drawn inside it. Text modes measure their
// texts for the capsule's width; the handle reads no font.
struct SceneFrame {
    enum class Kind { None, Capsule, Handle };
    Kind kind = Kind::None;
    QPointF centre;
    double contentWidth = 0;
    QColor tint;
    bool highlighted = false;
    bool operator==(const SceneFrame &) const = default;
};
SceneFrame sceneFrame(const QRectF &bounds, const BarScene &scene);
// Paints the frame alone, as paintScene paints it; returns the content row
// (the capsule's) or the handle's rectangle.
QRectF paintFrame(QPainter &p, const SceneFrame &frame);
// A scene's frame alone, antialiased as paintScene draws it: the pixels of
// the bar that are at least half opaque are the same as the whole scene's.
void paintOutline(QPainter &p, const SceneFrame &frame);

// Draws the scene's content centred in `bounds`. `seconds` is the time since
// the content appeared; `meter` and `activeMeter` carry the bars' heights,
// drawn as they show at `meterMs`.
void paintScene(QPainter &p, const QRectF &bounds, const BarScene &scene, double seconds, const LevelMeter &meter,
                const LevelMeter &activeMeter, qint64 meterMs);

} // namespace barpainter
