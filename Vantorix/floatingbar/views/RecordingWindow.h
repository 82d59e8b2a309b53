#pragma once
// The floating bar's window: paints the content of the bar's display mode,
// forwards pointer events to FloatingBarController and applies its frame,
// clickable area (an X11 input shape), cursor and opacity.

#include "floatingbar/LevelMeter.h"
#include "floatingbar/views/BarPainter.h"

#include "platform/Clock.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class ContentViewModel;
class FloatingBarController;
class FloatingBarFocusCoordinator;
class FloatingBarStatus;
class QGraphicsOpacityEffect;
class QLineEdit;
class QTimer;
class QVariantAnimation;
class ScreenProvider;
class WindowSurfaces;

class RecordingWindow : public QWidget {
    Q_OBJECT
public:
    struct Services {
        FloatingBarController *controller = nullptr; // required
        ContentViewModel *viewModel = nullptr; // required
        FloatingBarStatus *status = nullptr; // required
        FloatingBarFocusCoordinator *focus = nullptr; // required
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required
        Clock *clock = nullptr; // required
        // The dictation shortcut's keycaps for the hover hint; unset: the function key's stand-in.
        std::function<QStringList()> holdKeys;
        // Ends the long active recording; unset: the stop button does nothing.
        std::function<void()> stopActiveRecordingMode;
        unsigned meterSeed = 1;
    };

    explicit RecordingWindow(Services services, QWidget *parent = nullptr);
    ~RecordingWindow() override;

    // What would be painted now (for tests and the benchmark).
    barpainter::BarScene scene() const;
    const LevelMeter &meter() const { return m_meter; }
    // Advances the meters one step (their 0.08 s timer calls it).
    void stepMeters();
    // Repaints the part of the bar that changes between frames of the mode.
    void updateLive();
    // The state dot's level now, on its way to the microphone's.
    double dotLevel() const;
    // The web command's text field, made at its first use.
    QLineEdit *webCommandField();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void modeChanged();
    void applyFrame(const QRectF &frame, int animateMs);
    void applyShape();
    // What the content draws at least half opaque, in device pixels: the
    // window's outline where no compositing manager blends it.
    QRegion drawnOutline() const;
    void applyCursor();
    void applyAlpha(double alpha, int animateMs);
    void onShowRequested(bool makeKey);
    void updateTimers();
    void layoutField();
    double contentSeconds() const;
    // How far the change of content has come, 0 … 1.
    double transitionShare() const;
    // The content's opacity now: its fade-in after a change of content.
    double contentOpacity() const;
    // Keeps the content shown now as the picture that fades out, and starts
    // the change (the root's spring, or the resting view's ease).
    void beginTransition(bool resting);
    // The leaving picture and the scene at their opacities.
    void paintContent(QPainter &p, const barpainter::BarScene &scene, qint64 now) const;
    double dotLevelAt(qint64 ms) const;
    // What the live area shows at a time: the mode, the halo's radius and
    // the bars' heights, in points.
    struct LiveFrame {
        int mode = -1;
        double halo = 0;
        std::array<double, 15> bars{};
    };
    LiveFrame liveFrameAt(qint64 ms) const;
    // Whether a frame moves something by at least `pixels` device pixels.
    bool differs(const LiveFrame &a, const LiveFrame &b, double pixels) const;
    const LevelMeter &liveMeter() const;
    // Plans the next frame of the bars' ease after `nowMs`: the first tick
    // of the display link at which the picture moves by a device pixel.
    void planEaseFrame(qint64 nowMs);
    void easeFrame();
    QPointF globalYUp(QPointF globalPos) const;
    bool overStopButton(QPointF position) const;

    Services m_s;
    LevelMeter m_meter;
    LevelMeter m_activeMeter;
    QTimer *m_meterTimer = nullptr;
    QTimer *m_displayLink = nullptr;
    QTimer *m_easeTimer = nullptr;
    LiveFrame m_liveShown; // as last painted or asked for
    double m_dotFrom = 0, m_dotTo = 0;
    qint64 m_dotSince = 0;
    QVariantAnimation *m_frameAnimation = nullptr;
    QVariantAnimation *m_alphaAnimation = nullptr;
    QLineEdit *m_field = nullptr;
    QGraphicsOpacityEffect *m_fieldFade = nullptr;
    BarDisplayMode m_mode = BarDisplayMode::Idle;
    barpainter::BarScene m_shownScene; // as last painted
    QImage m_outgoing; // the content that leaves, while it fades out
    qint64 m_contentSince = 0;
    bool m_restingFade = false; // the content's fade is the resting view's own
    bool m_typing = false;
    bool m_shownOnce = false;
    // The outline last worked out, and what it was worked out for.
    struct Outline {
        barpainter::SceneFrame frame;
        QSize size;
        qreal ratio = 1;
        QRegion region;
    };
    mutable std::optional<Outline> m_outline;
};
