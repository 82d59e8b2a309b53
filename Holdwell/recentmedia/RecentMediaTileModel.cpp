#include "Holdwell/recentmedia/RecentMediaTileModel.h"

#include "Holdwell/recentmedia/ShelfGeometry.h"

#include <cmath>

RecentMediaTileModel::RecentMediaTileModel(const ClipboardItem &item, ClipboardProjectsHub &hub, Scheduler &scheduler,
                                           QObject *parent)
    : QObject(parent), m_item(item), m_hub(hub), m_scheduler(scheduler), m_lastKind(hub.saveState(item.id).kind)
{
    connect(&m_hub, &ClipboardProjectsHub::saveStatesChanged, this, &RecentMediaTileModel::saveStatesChanged);
}

RecentMediaTileModel::~RecentMediaTileModel()
{
    m_scheduler.cancel(m_slideOut);
    m_scheduler.cancel(m_savedWait);
}

void RecentMediaTileModel::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    Q_EMIT changed();
}

bool RecentMediaTileModel::showsDismissButton() const
{
    const ClipboardSaveState::Kind k = saveState().kind;
    return m_hovered && !m_dismissing && (k == ClipboardSaveState::Kind::Idle || k == ClipboardSaveState::Kind::Failed);
}

double RecentMediaTileModel::opacity() const
{
    return shelfgeometry::tileOpacity(m_offset);
}

void RecentMediaTileModel::setOffset(double offset, bool animated)
{
    m_offset = offset;
    m_animated = animated;
    Q_EMIT changed();
}

RecentMediaTileModel::DragStep RecentMediaTileModel::dragChanged(double tx, double ty)
{
    if (m_dismissing)
        return DragStep::Ignore;
    switch (m_mode) {
    case GestureMode::Swiping:
        setOffset(std::min(tx, 0.0), false);
        return DragStep::Ignore;
    case GestureMode::DraggingOut:
        return DragStep::Ignore;
    case GestureMode::None:
        break;
    }
    if (std::abs(tx) <= kDragThreshold && std::abs(ty) <= kDragThreshold)
        return DragStep::Ignore;
    if (tx < -2 && std::abs(tx) > std::abs(ty)) {
        m_mode = GestureMode::Swiping;
        setOffset(tx, false);
        return DragStep::Swipe;
    }
    m_mode = GestureMode::DraggingOut;
    Q_EMIT changed();
    return DragStep::StartDragOut;
}

void RecentMediaTileModel::dragOutFailed()
{
    if (m_mode == GestureMode::DraggingOut) {
        m_mode = GestureMode::None;
        Q_EMIT changed();
    }
}

void RecentMediaTileModel::dragReleased(double tx)
{
    if (m_mode == GestureMode::Swiping) {
        if (tx < kDismissDistance)
            dismiss();
        else
            setOffset(0, true);
    }
    m_mode = GestureMode::None;
    Q_EMIT changed();
}

void RecentMediaTileModel::dragOutEnded(bool accepted)
{
    m_mode = GestureMode::None;
    Q_EMIT changed();
    // Dropped where it was accepted: the item leaves the shelf.
    if (accepted && !m_left) {
        m_left = true;
        Q_EMIT dismissed();
    }
}

void RecentMediaTileModel::swipe(const MediaTileSwipeUpdate &u)
{
    if (u.id != m_item.id || m_mode != GestureMode::None || m_dismissing)
        return;
    switch (u.action) {
    case MediaTileSwipeUpdate::Action::Move:
        setOffset(u.offset, false);
        break;
    case MediaTileSwipeUpdate::Action::Dismiss:
        dismiss();
        break;
    case MediaTileSwipeUpdate::Action::Cancel:
        setOffset(0, true);
        break;
    }
}

void RecentMediaTileModel::dismiss()
{
    if (m_dismissing)
        return;
    m_dismissing = true;
    Q_EMIT closingPanels();
    setOffset(kSlideOutOffset, true);
    m_slideOut = m_scheduler.schedule(kSlideOutMs, this, [this] {
        m_slideOut = {};
        if (!m_left) {
            m_left = true;
            Q_EMIT dismissed();
        }
    });
}

void RecentMediaTileModel::click()
{
    const ClipboardSaveState::Kind k = saveState().kind;
    if (m_dismissing || k == ClipboardSaveState::Kind::Uploading || k == ClipboardSaveState::Kind::Saved)
        return;
    Q_EMIT menuToggled();
}

void RecentMediaTileModel::saveStatesChanged()
{
    const ClipboardSaveState::Kind k = saveState().kind;
    const bool becameSaved = k == ClipboardSaveState::Kind::Saved && m_lastKind != ClipboardSaveState::Kind::Saved;
    m_lastKind = k;
    Q_EMIT changed();
    if (!becameSaved)
        return;
    m_scheduler.cancel(m_savedWait);
    m_savedWait = m_scheduler.schedule(kSavedStayMs, this, [this] {
        m_savedWait = {};
        if (saveState().kind != ClipboardSaveState::Kind::Saved || m_left)
            return;
        m_hub.clearSaveState(m_item.id);
        m_left = true;
        Q_EMIT dismissed();
    });
}

#include "moc_RecentMediaTileModel.cpp"
