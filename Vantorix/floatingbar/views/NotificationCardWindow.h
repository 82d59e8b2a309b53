#pragma once
// A notification card's panel: the compact card (frosted rounded rectangle
// with icon, message, buttons and a close button; dragged sideways to
// dismiss) or the island card (black shape that grows out of the notch).
// Every press, hover and drag goes to the callbacks the controller gave.

#include "floatingbar/CardSurface.h"
#include "floatingbar/NotificationCard.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QVariantAnimation;
class SiteFavicon;
class ScreenProvider;
class WindowSurfaces;

class NotificationCardWindow : public QWidget, public CardSurface {
    Q_OBJECT
public:
    struct Services {
        ScreenProvider *screens = nullptr; // required
        WindowSurfaces *surfaces = nullptr; // required
        Clock *clock = nullptr; // required
        std::function<bool()> reduceMotion;
        // The shared site icons: a card with a site badges its icon with the
        // site's (none: no badge).
        SiteFavicon *favicons = nullptr;
    };
    NotificationCardWindow(Services services, NotificationCardContent content, NotificationCardCallbacks callbacks,
                           NotificationCardSpec spec);
    ~NotificationCardWindow() override;

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    double alpha() const override { return windowOpacity(); }
    void setAlpha(double a) override { setWindowOpacity(a); }
    void animate(std::optional<QRectF> frame, std::optional<double> alpha, int durationMs, Curve curve) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void dispose() override;

    // The buttons' rectangles (for tests and the press handling).
    QRectF closeButtonRect() const;
    QRectF actionButtonRect() const;
    QRectF secondaryButtonRect() const;
    // The message as drawn: whole words wrapped to the card's text width, never
    // cut; a card grows to hold every line (an island card its row below the notch).
    QStringList messageLines() const;
    QRectF messageRect() const;
    QFont messageTextFont() const;

    // The island card's opening (0 folded … 1 open) now.
    double openness() const;
    void paintCard(QPainter &p) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool isIsland() const { return m_spec.kind == NotificationCardKind::Island; }
    void layoutButtons();
    void growToMessage();
    void applyShape();
    void islandChanged();

    Services m_s;
    NotificationCardContent m_content;
    NotificationCardCallbacks m_callbacks;
    NotificationCardSpec m_spec;
    QPointer<QWidget> m_custom;
    QRectF m_close, m_action, m_secondary, m_leading;
    double m_islandRow = 46; // the island card's row below the notch
    QVariantAnimation *m_animation = nullptr;
    // The drag grip: pointer x in screen coordinates and event times (s).
    bool m_gripping = false;
    double m_startX = 0, m_lastX = 0, m_lastTime = 0, m_velocity = 0;
    bool m_lastOpen = false;
    double m_openFrom = 0;
    qint64 m_openChangedAt = -1000000;
    bool m_shownOnce = false;
};

// Makes card windows for CompactNotificationController.
class NotificationCardWindows : public CardSurfaceFactory {
public:
    explicit NotificationCardWindows(NotificationCardWindow::Services services) : m_s(std::move(services)) {}
    std::unique_ptr<CardSurface> makeCard(const NotificationCardContent &content,
                                          const NotificationCardCallbacks &callbacks,
                                          const NotificationCardSpec &spec) override
    {
        return std::make_unique<NotificationCardWindow>(m_s, content, callbacks, spec);
    }

private:
    NotificationCardWindow::Services m_s;
};
