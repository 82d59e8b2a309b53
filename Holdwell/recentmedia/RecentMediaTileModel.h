#pragma once
// One shelf tile's state and decisions: its horizontal offset while swiped
// (by the mouse or a touchpad's swipe updates), whether a mouse drag is a
// swipe or takes the item out, the dismiss sequence, the click that opens the
// save-to-project menu, and leaving the shelf 1.1 s after a successful save.
//
// A mouse drag beyond 4 px decides once: to the left (more than 2 px, more
// across than up or down) it swipes, anything else drags the item out.
// Released beyond 50 px to the left the tile slides out (0.18 s) and leaves;
// otherwise it springs back. While uploading or saved the tile takes no
// click and offers no dismiss button. GUI thread only; delays on the scheduler.

#include "Holdwell/recentmedia/MediaTileSwipeUpdate.h"
#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"

#include <QObject>

class RecentMediaTileModel : public QObject {
    Q_OBJECT

public:
    enum class GestureMode { None, Swiping, DraggingOut };
    enum class DragStep { Ignore, Swipe, StartDragOut };
    static constexpr double kDragThreshold = 4;
    static constexpr double kDismissDistance = -50;
    static constexpr double kSlideOutOffset = -240;
    static constexpr qint64 kSlideOutMs = 180;
    static constexpr qint64 kSavedStayMs = 1100;

    RecentMediaTileModel(const ClipboardItem &item, ClipboardProjectsHub &hub, Scheduler &scheduler,
                         QObject *parent = nullptr);
    ~RecentMediaTileModel() override;

    const ClipboardItem &item() const { return m_item; }
    double dragOffset() const { return m_offset; }
    // How the last change of the offset is shown: animated (spring back,
    // slide out) or followed at once (a finger or the mouse).
    bool offsetAnimated() const { return m_animated; }
    GestureMode gestureMode() const { return m_mode; }
    bool isDismissing() const { return m_dismissing; }
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    ClipboardSaveState saveState() const { return m_hub.saveState(m_item.id); }
    bool showsDismissButton() const;
    double opacity() const;

    // The mouse drag on the tile moved by (tx, ty) from the press.
    DragStep dragChanged(double tx, double ty);
    // No drag could start: back to idle.
    void dragOutFailed();
    // The mouse was released after a drag of tx across.
    void dragReleased(double tx);
    // The desktop's drag ended; accepted: a destination took the item.
    void dragOutEnded(bool accepted);
    // A touchpad swipe update (any tile's; others are ignored).
    void swipe(const MediaTileSwipeUpdate &update);
    // The dismiss button, a swipe past 50 px or a dismiss update.
    void dismiss();
    // A click (a press and release without a drag).
    void click();

Q_SIGNALS:
    void changed();
    // The preview and menu close if they show this item.
    void closingPanels();
    // The click opens or closes the save-to-project menu for this item.
    void menuToggled();
    // The item leaves the shelf.
    void dismissed();

private:
    void setOffset(double offset, bool animated);
    void saveStatesChanged();

    ClipboardItem m_item;
    ClipboardProjectsHub &m_hub;
    Scheduler &m_scheduler;
    double m_offset = 0;
    bool m_animated = false;
    GestureMode m_mode = GestureMode::None;
    bool m_dismissing = false;
    bool m_hovered = false;
    bool m_left = false; // dismissed() was sent
    ClipboardSaveState::Kind m_lastKind = ClipboardSaveState::Kind::Idle;
    Scheduler::TimerId m_slideOut{};
    Scheduler::TimerId m_savedWait{};
};
