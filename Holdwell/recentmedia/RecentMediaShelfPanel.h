#pragma once
// What the shelf's window controller asks of its panel (the views' window):
// frames in the y-up space of platform/ScreenProvider.h.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QList>
#include <QRectF>
#include <functional>

class RecentMediaShelfPanel {
public:
    virtual ~RecentMediaShelfPanel() = default;
    virtual bool isVisible() const = 0;
    virtual QRectF frame() const = 0;
    // Moves and sizes the panel, drawn at once.
    virtual void setFrame(const QRectF &frame) = 0;
    // Shows the panel above other windows without taking the focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // The tiles shown, first on top. animate: tiles enter and leave with the
    // shelf's spring, and `done` runs once it has settled; otherwise at once.
    virtual void setItems(const QList<ClipboardItem> &items, bool animate, std::function<void()> done) = 0;
};
