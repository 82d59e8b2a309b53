#pragma once
// The shelf's window controller: which items the panel presents and where
// (the bottom-left corner of the work area, growing upwards with each tile),
// the gestures that reveal and hide tiles and swipe one away, the paste key
// that removes a pasted copy, and the presentation lease that lets one
// process of those sharing the clipboard history present the shelf.
//
// start() takes the lease when the history is shared (else it presents at
// once) and tries again every 0.5 s while another process holds it; a
// failing lease logs "Holdwell media presentation is unavailable: <reason>"
// on each try. Once it presents, it follows the lasting input watch:
// scrolling over the shelf (or, while it is hidden, the 108 × 220 zone at
// the corner) reveals tiles downwards and hides them upwards; the pointer
// pushed against the bottom or top edge within 108 px of the left edge does
// the same; a touchpad swipe over a tile moves it (X11 gives no end of a
// swipe, so it springs back: the mouse swipe and the dismiss button dismiss);
// Ctrl+V (exactly Control, no other modifier; repeats ignored) removes the
// last copy's items when the clipboard still holds that copy and the host's
// setting allows it.
//
// Everything is on the GUI thread; changes of the queue, the expansion and
// the history are gathered and refreshed on the next turn (a zero delay of
// the scheduler). Coordinates are the y-up space of the screen provider.

#include "Holdwell/recentmedia/MediaShelfScrollIntent.h"
#include "Holdwell/recentmedia/MediaStackCornerIntent.h"
#include "Holdwell/recentmedia/MediaTileSwipeIntent.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include "platform/Clock.h"
#include "platform/ScreenProvider.h"

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

class InputEventMonitor;
class MotionPreference;
class RecentMediaPresentationLease;
class RecentMediaQueue;
class RecentMediaShelfPanel;
struct InputEvent;

class RecentMediaWindowController : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kOwnershipRetryMs = 500;

    struct Services {
        RecentMediaQueue &queue;
        ScreenProvider &screens;
        MotionPreference &motion;
        Scheduler &scheduler;
        // The lasting watch of keys, scrolling and movement; none: no gestures
        // and no paste watch.
        InputEventMonitor *input = nullptr;
        // The clipboard history, newest first.
        std::function<QList<ClipboardItem>()> history;
        // The clipboard's change count now.
        std::function<quint64()> changeCount;
        // One poll of the clipboard poller when it runs (a copy it has not
        // seen yet is recorded before a paste is judged).
        std::function<void()> pollClipboard;
        // The host's answer: may a paste remove the pasted copy?
        std::function<bool()> shouldDismissOnPaste;
        // The shared history's lock file; none: the history is not shared
        // and this process presents at once.
        std::optional<QString> leasePath;
    };

    RecentMediaWindowController(Services services, RecentMediaShelfPanel &panel, QObject *parent = nullptr);
    ~RecentMediaWindowController() override;

    // Starts the shelf; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }
    bool ownsPresentation() const { return m_owns; }
    // Whether the lease was found held by another process.
    bool waitedForOwnership() const { return m_waited; }
    std::optional<QRectF> visiblePanelFrame() const;
    // The ids the panel shows now, first on top.
    QList<QUuid> presentedIDs() const { return m_presentedIDs; }
    std::optional<QRectF> targetFrame() const { return m_targetFrame; }

    // The clipboard history changed (refreshes only while tiles are revealed).
    void historyChanged();
    // The screens changed: the panel goes to the corner of its screen again.
    void screensChanged();

    // The gestures; a scroll answers whether it was used.
    bool handleScroll(const MediaShelfScrollInput &e, QPointF at);
    void handlePointerMove(double deltaY, QPointF at, double timestamp);
    void handleKeyDown(const InputEvent &e);
    void reveal(int steps);
    // The tile under a point while the panel shows.
    std::optional<QUuid> tileID(QPointF at) const;
    // The items the panel would present now.
    QList<ClipboardItem> presentedItems() const;
    int maxRevealCount() const;
    bool hasRevealableMedia() const;

Q_SIGNALS:
    // A tile follows a swipe.
    void swipeUpdate(const MediaTileSwipeUpdate &update);
    // The shelf presents nothing: the preview closes.
    void presentsNothing();
    void ownershipChanged();
    // A left or right button pressed anywhere (the window system's
    // coordinates), while the shelf presents.
    void mouseDown(QPointF at);

private:
    void updateOwnership();
    void scheduleRetry();
    void installMonitors();
    void received(const InputEvent &e);
    void scheduleRefresh();
    void refreshPresentation();
    void finishPresentation(int revision);
    std::optional<ScreenInfo> targetScreen() const;

    RecentMediaQueue &m_queue;
    ScreenProvider &m_screens;
    MotionPreference &m_motion;
    Scheduler &m_scheduler;
    InputEventMonitor *m_input;
    std::function<QList<ClipboardItem>()> m_history;
    std::function<quint64()> m_changeCount;
    std::function<void()> m_pollClipboard;
    std::function<bool()> m_shouldDismissOnPaste;
    std::optional<QString> m_leasePath;
    RecentMediaShelfPanel &m_panel;

    std::unique_ptr<RecentMediaPresentationLease> m_lease;
    bool m_started = false;
    bool m_owns = false;
    bool m_waited = false;
    QString m_leaseError; // the reason the lease last failed for; empty once it did not
    bool m_monitoring = false;
    Scheduler::TimerId m_retry{};
    bool m_refreshQueued = false;
    Scheduler::TimerId m_refreshTimer{};
    QList<QUuid> m_presentedIDs;
    std::optional<QRectF> m_targetFrame;
    int m_revision = 0;
    MediaShelfScrollIntent m_scrollIntent;
    MediaStackCornerIntent m_cornerIntent;
    MediaTileSwipeIntent m_swipeIntent;
};
