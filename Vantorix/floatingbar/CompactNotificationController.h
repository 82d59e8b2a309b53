#pragma once
// The queue of small notification cards: each posted card gets its own panel,
// stacks at the top right of the screen under the pointer (or hangs under the
// camera notch when the bar's placement is the notch and the screen has one),
// counts down its time on screen, pauses while the pointer is over it, can be
// flung sideways, and closes.
//
// Main thread only. Delays run on the injected Scheduler; panels come from the
// injected CardSurfaceFactory, so tests drive everything without a display.

#include "floatingbar/CardSurface.h"
#include "floatingbar/NotchGeometry.h"
#include "floatingbar/NotificationCard.h"

#include "platform/Clock.h"

#include <QObject>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class IslandNotificationModel;
class ScreenProvider;
class UserDefaults;

class CompactNotificationController : public QObject {
    Q_OBJECT
public:
    struct Services {
        ScreenProvider *screens = nullptr; // required
        UserDefaults *defaults = nullptr; // required (the placement)
        Scheduler *scheduler = nullptr; // required
        CardSurfaceFactory *surfaces = nullptr; // required
        std::function<bool()> reduceMotion; // unset: animations on
        // The cards' icon, asked for when the first card shows it; unset: none.
        std::function<QImage()> appIcon;
    };

    struct Item {
        QUuid id;
        std::unique_ptr<CardSurface> panel;
        Scheduler::TimerId expiry = 0;
        std::optional<QPointF> origin;
        bool dragging = false;
        bool hovered = false;
        std::optional<double> duration;
        std::optional<NotchGeometry> notch;
        std::unique_ptr<IslandNotificationModel> island;
        // The card's height: the card kind's own, or taller where its panel wraps a long message.
        double height = 0;
        // An island card's row below the notch: taller where its message wraps.
        double islandRow = 0;
        bool isIsland() const { return notch.has_value(); }
    };

    struct Request {
        QString message;
        QImage icon;
        std::optional<QString> site;
        std::optional<QString> actionTitle;
        std::optional<QString> secondaryTitle;
        std::function<QObject *(QObject *parent)> content;
        double width = 340;
        std::optional<double> duration;
        std::function<void()> action;
        std::function<void()> secondaryAction;
    };

    explicit CompactNotificationController(Services services, QObject *parent = nullptr);
    ~CompactNotificationController() override;

    QUuid post(Request request);
    void dismiss(const QUuid &id);
    void showExample();

    // The cards on screen, oldest first.
    const std::vector<std::shared_ptr<Item>> &items() const { return m_items; }
    std::optional<QUuid> exampleID() const { return m_exampleID; }
    // Drawn once, at the first card's need (rendering it is not free).
    QImage appIcon() const;

    // Card callbacks (public for the views' tests).
    void onHover(bool hovering, const std::shared_ptr<Item> &item);
    void onDrag(double dx, double width, const std::shared_ptr<Item> &item);
    void onDragRelease(double dx, double velocity, const std::shared_ptr<Item> &item);
    void dismissItem(std::shared_ptr<Item> item, int direction);
    void layoutPanels();

    // The release rule: true to fling, false to spring back.
    static bool shouldFling(double dx, double velocity);

Q_SIGNALS:
    void itemsChanged();

private:
    bool reduceMotion() const { return m_s.reduceMotion && m_s.reduceMotion(); }
    void scheduleExpiry(const std::shared_ptr<Item> &item);
    void layoutIslandCards();
    void cancelExpiry(Item &item);

    Services m_s;
    mutable std::optional<QImage> m_appIcon;
    std::vector<std::shared_ptr<Item>> m_items;
    std::optional<QUuid> m_exampleID;
    // Panels of dismissed cards, kept until they close.
    std::vector<std::shared_ptr<Item>> m_closing;
};
