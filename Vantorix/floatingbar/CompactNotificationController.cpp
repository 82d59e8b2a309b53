#include "floatingbar/CompactNotificationController.h"

#include "floatingbar/FloatingBarPlacement.h"
#include "floatingbar/IslandNotificationModel.h"

#include "platform/ScreenProvider.h"
#include "platform/UserDefaults.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kCompactHeight = 52;
constexpr double kIslandRow = 46;
constexpr double kMargin = 12;
constexpr double kGap = 9;
constexpr int kFadeMs = 180;
constexpr int kSpringBackMs = 280;
constexpr int kIslandCloseMs = 340;
constexpr int kIslandMoveMs = 220;

double islandWidth(double notchWidth)
{
    return std::max(380.0, notchWidth + 220.0);
}
double top(const QRectF &r)
{
    return r.y() + r.height();
}
} // namespace

CompactNotificationController::CompactNotificationController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.screens && m_s.defaults && m_s.scheduler && m_s.surfaces);
}

CompactNotificationController::~CompactNotificationController()
{
    for (auto &item : m_items)
        cancelExpiry(*item);
}

bool CompactNotificationController::shouldFling(double dx, double velocity)
{
    const double a = std::abs(dx);
    return a > 75 || (a > 20 && std::abs(velocity) > 650 && velocity * dx > 0);
}

void CompactNotificationController::cancelExpiry(Item &item)
{
    if (item.expiry)
        m_s.scheduler->cancel(item.expiry);
    item.expiry = 0;
}

QUuid CompactNotificationController::post(Request request)
{
    NotificationCardSpec spec;
    spec.width = request.width;
    spec.height = kCompactHeight;
    std::optional<NotchGeometry> notch;
    if (floatingbarplacement::current(*m_s.defaults) == FloatingBarPlacement::Notch)
        notch = NotchGeometry::current(*m_s.screens);

    auto item = std::make_shared<Item>();
    item->id = QUuid::createUuid();
    item->duration = request.duration;
    if (notch) {
        item->notch = notch;
        item->island = std::make_unique<IslandNotificationModel>();
        spec.kind = NotificationCardKind::Island;
        spec.width = islandWidth(notch->notchWidth);
        spec.height = notch->height + kIslandRow;
        spec.level = 27;
        spec.shadow = false;
        spec.notchWidth = notch->notchWidth;
        spec.island = item->island.get();
    }

    QPointer<CompactNotificationController> self(this);
    std::weak_ptr<Item> weak = item;
    auto withBoth = [self, weak](auto fn) {
        return [self, weak, fn](auto... args) {
            auto strong = weak.lock();
            if (!self || !strong)
                return;
            fn(self.data(), strong, args...);
        };
    };
    NotificationCardCallbacks callbacks;
    auto action = request.action;
    callbacks.action = withBoth([action](CompactNotificationController *c, const std::shared_ptr<Item> &it) {
        c->dismissItem(it, 0);
        if (action)
            action();
    });
    auto secondary = request.secondaryAction;
    callbacks.secondaryAction = withBoth(
        [secondary](CompactNotificationController *c, const std::shared_ptr<Item> &it) {
            c->dismissItem(it, 0);
            if (secondary)
                secondary();
        });
    callbacks.close = withBoth(
        [](CompactNotificationController *c, const std::shared_ptr<Item> &it) { c->dismissItem(it, 0); });
    callbacks.hover = withBoth(
        [](CompactNotificationController *c, const std::shared_ptr<Item> &it, bool h) { c->onHover(h, it); });
    if (!notch) {
        const double width = request.width;
        callbacks.drag = withBoth([width](CompactNotificationController *c, const std::shared_ptr<Item> &it,
                                          double dx) { c->onDrag(dx, width, it); });
        callbacks.release = withBoth([](CompactNotificationController *c, const std::shared_ptr<Item> &it, double dx,
                                        double v) { c->onDragRelease(dx, v, it); });
    }

    NotificationCardContent content{request.message,     request.icon,           request.site,
                                    request.actionTitle, request.secondaryTitle, request.content};
    item->panel = m_s.surfaces->makeCard(content, callbacks, spec);
    // The panel may have grown to the lines of its message; an island card
    // grows its row below the notch, never past the screen.
    item->height = std::max(spec.height, item->panel->frame().height());
    if (notch) {
        item->height = std::min(item->height, notch->screenFrame.height());
        item->islandRow = item->height - notch->height;
    }
    item->panel->setFrame(QRectF(0, 0, spec.width, item->height));
    m_items.push_back(item);

    if (notch) {
        layoutPanels();
        item->panel->orderFrontRegardless();
        m_s.scheduler->schedule(0, this, [weak] {
            if (auto it = weak.lock(); it && it->island)
                it->island->setOpen(true);
        });
    } else {
        layoutPanels();
        item->panel->setAlpha(0);
        item->panel->orderFrontRegardless();
        item->panel->animate(std::nullopt, 1.0, reduceMotion() ? 0 : kFadeMs, CardSurface::Curve::Default);
    }
    scheduleExpiry(item);
    Q_EMIT itemsChanged();
    return item->id;
}

void CompactNotificationController::dismiss(const QUuid &id)
{
    for (const auto &item : m_items)
        if (item->id == id) {
            dismissItem(item, 0);
            return;
        }
}

QImage CompactNotificationController::appIcon() const
{
    if (!m_appIcon)
        m_appIcon = m_s.appIcon ? m_s.appIcon() : QImage();
    return *m_appIcon;
}

void CompactNotificationController::showExample()
{
    if (m_exampleID)
        dismiss(*m_exampleID);
    Request r;
    r.message = QStringLiteral("Notifications show here");
    r.icon = appIcon();
    r.duration = 2.4;
    m_exampleID = post(std::move(r));
}

void CompactNotificationController::scheduleExpiry(const std::shared_ptr<Item> &item)
{
    cancelExpiry(*item);
    if (!item->duration || item->hovered)
        return;
    QPointer<CompactNotificationController> self(this);
    std::weak_ptr<Item> weak = item;
    item->expiry = m_s.scheduler->schedule(qint64(std::llround(*item->duration * 1000.0)), this, [self, weak] {
        auto it = weak.lock();
        if (!self || !it)
            return;
        it->expiry = 0;
        self->dismissItem(it, 0);
    });
}

void CompactNotificationController::onHover(bool hovering, const std::shared_ptr<Item> &item)
{
    item->hovered = hovering;
    if (hovering)
        cancelExpiry(*item);
    else if (!item->dragging)
        scheduleExpiry(item);
}

void CompactNotificationController::onDrag(double dx, double width, const std::shared_ptr<Item> &item)
{
    if (!item->dragging) {
        cancelExpiry(*item);
        item->origin = item->panel->frame().topLeft();
        item->dragging = true;
    }
    if (item->origin) {
        const QRectF f = item->panel->frame();
        item->panel->setFrame(QRectF(item->origin->x() + dx, item->origin->y(), f.width(), f.height()));
        item->panel->setAlpha(std::max(0.3, 1.0 - std::abs(dx) / width));
    }
}

void CompactNotificationController::onDragRelease(double dx, double velocity, const std::shared_ptr<Item> &item)
{
    if (shouldFling(dx, velocity)) {
        dismissItem(item, dx < 0 ? -1 : 1);
        return;
    }
    item->dragging = false;
    if (item->origin) {
        const QRectF f = item->panel->frame();
        item->panel->animate(QRectF(*item->origin, f.size()), 1.0, reduceMotion() ? 0 : kSpringBackMs,
                             CardSurface::Curve::SpringBack);
    }
    scheduleExpiry(item);
}

void CompactNotificationController::dismissItem(std::shared_ptr<Item> item, int direction)
{
    auto it = std::find(m_items.begin(), m_items.end(), item);
    if (it == m_items.end())
        return;
    cancelExpiry(*item);
    m_items.erase(it);
    m_closing.push_back(item);
    QPointer<CompactNotificationController> self(this);
    std::weak_ptr<Item> weak = item;
    auto closeLater = [self, weak] {
        auto strong = weak.lock();
        if (!self || !strong)
            return;
        strong->panel->dispose();
        auto &closing = self->m_closing;
        closing.erase(std::remove(closing.begin(), closing.end(), strong), closing.end());
    };
    if (item->isIsland()) {
        item->island->setOpen(false);
        m_s.scheduler->schedule(reduceMotion() ? 0 : kIslandCloseMs, this, closeLater);
        layoutPanels();
    } else {
        const int ms = reduceMotion() ? 0 : kFadeMs;
        std::optional<QRectF> target;
        if (direction != 0) {
            const QRectF f = item->panel->frame();
            const QPointF start = item->origin.value_or(f.topLeft());
            target = QRectF(start.x() + (f.width() + 24) * direction, start.y(), f.width(), f.height());
        }
        item->panel->animate(target, 0.0, ms, CardSurface::Curve::Default);
        m_s.scheduler->schedule(ms, this, closeLater);
        layoutPanels();
    }
    Q_EMIT itemsChanged();
}

void CompactNotificationController::layoutPanels()
{
    layoutIslandCards();
    std::optional<ScreenInfo> screen = m_s.screens->screenUnderPointer();
    if (!screen)
        screen = m_s.screens->mainScreen();
    if (!screen)
        return;
    const QRectF visible = screen->visibleFrame;
    double y = top(visible) - kMargin;
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        Item &item = **it;
        if (item.isIsland())
            continue;
        y -= item.height;
        if (!item.dragging) {
            const QRectF f = item.panel->frame();
            item.panel->setFrame(QRectF(visible.right() - f.width() - kMargin, y, f.width(), f.height()));
        }
        y -= kGap;
    }
}

void CompactNotificationController::layoutIslandCards()
{
    int k = 0;
    double below = 0; // the top of the next card under the attached one
    for (const auto &ptr : m_items) {
        Item &item = *ptr;
        if (!item.isIsland())
            continue;
        const NotchGeometry &g = *item.notch;
        const bool attached = k == 0;
        item.island->setAttached(attached);
        const double w = islandWidth(g.notchWidth);
        const double h = attached ? g.height + item.islandRow : item.islandRow;
        const double t = attached ? top(g.screenFrame) : below;
        below = t - h - 6;
        const QRectF target(g.screenFrame.center().x() - w / 2, t - h, w, h);
        if (!item.panel->isVisible() || item.panel->frame() == target || reduceMotion())
            item.panel->setFrame(target);
        else
            item.panel->animate(target, std::nullopt, kIslandMoveMs, CardSurface::Curve::Default);
        ++k;
    }
}

#include "moc_CompactNotificationController.cpp"
