#pragma once
// Records the shapes and flags asked for; answers from fields tests set.

#include "platform/desktop/WindowSurfaces.h"

#include <QHash>
#include <QSet>

#include <utility>

class MemoryWindowSurfaces : public WindowSurfaces {
public:
    void setInputRegion(quintptr w, const QRegion &r) override { inputRegions[w] = r; }
    void setBoundingRegion(quintptr w, const QRegion &r) override { boundingRegions[w] = r; }
    void clearBoundingRegion(quintptr w) override { boundingRegions.remove(w); }
    void useScreenColormap(quintptr w) override { screenColormaps.insert(w); }
    void setOnAllDesktops(quintptr w) override { allDesktops.append(w); }
    bool isViewable(quintptr w) const override { return !hiddenFromScreen.contains(w); }
    bool hasCompositingManager() const override { return compositing; }
    quintptr activeWindow() const override { return active; }

    bool canArrangeWindows() const override { return arrangeable; }
    QList<DesktopWindowInfo> desktopWindows() const override { return windows; }
    std::optional<DesktopWindowInfo> desktopWindow(quintptr id) const override
    {
        for (const DesktopWindowInfo &w : windows)
            if (w.id == id)
                return w;
        return std::nullopt;
    }
    void moveWindow(quintptr id, const QRect &frame) override
    {
        moves.append({id, frame});
        if (refusingMoves.contains(id))
            return;
        if (deferMoves) {
            deferred.append({id, frame});
            return;
        }
        for (DesktopWindowInfo &w : windows)
            if (w.id == id)
                w.frame = frame;
    }
    // The window manager carries out the moves it was asked for.
    void applyDeferredMoves()
    {
        const auto todo = std::exchange(deferred, {});
        for (const auto &m : todo)
            for (DesktopWindowInfo &w : windows)
                if (w.id == m.first)
                    w.frame = m.second;
    }
    void watchDesktopSwitch(std::function<void()> f) override { desktopSwitched = std::move(f); }
    void watchCompositingManager(std::function<void()> f) override { compositingChanged = std::move(f); }
    std::optional<QPoint> pointerPosition() const override { return pointer; }
    void setBlurBehind(quintptr w, const QRegion &r) override { blurRegions[w] = r; }
    QString windowTitle(quintptr id) const override { return titles.value(id); }
    QString windowClass(quintptr id) const override { return classes.value(id); }

    QHash<quintptr, QRegion> inputRegions;
    QHash<quintptr, QRegion> boundingRegions;
    QSet<quintptr> screenColormaps; // windows given the screen's colormap
    QList<quintptr> allDesktops;
    QList<quintptr> hiddenFromScreen;
    bool compositing = true;
    quintptr active = 0;
    bool arrangeable = true;
    QList<DesktopWindowInfo> windows;
    QSet<quintptr> refusingMoves;
    QList<QPair<quintptr, QRect>> moves;
    bool deferMoves = false; // moves take effect at applyDeferredMoves()
    QList<QPair<quintptr, QRect>> deferred;
    std::function<void()> desktopSwitched;
    std::function<void()> compositingChanged;
    std::optional<QPoint> pointer;
    QHash<quintptr, QString> titles;
    QHash<quintptr, QString> classes;
    QHash<quintptr, QRegion> blurRegions;
};
