#pragma once
// Where a drag of a copied item out of the program starts: the widget it
// starts from, and what happens when it ends. beginDrag() offers the item to
// other applications over the desktop's drag and drop (XDND): a file as its
// URL ("text/uri-list") and name ("text/plain"); an image as PNG
// ("image/png") and as a file of it in the user's private drag folder (see
// Holdwell/recentmedia/RecentMediaDragFiles.h). Text gives no drag.
//
// The desktop's drag runs until the drop; its end is handled on the next turn
// of the event loop: `dragEnded` always, then `dragSucceeded` when a
// destination accepted the item (any action but none). The clipboard's media
// bar and the shelf's tiles use it. GUI thread only.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QImage>
#include <QMimeData>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class DragSourceBridge : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The widget drags start from, and the tile's rectangle in it.
    void attach(QWidget *view, const QRectF &rect);
    QWidget *attachedView() const { return m_view; }

    // Starts a drag of the item from the attached view; `preview` is the
    // tile's thumbnail (none: the item's own picture or a blank one), `press`
    // where the drag began in the view. False when none started.
    bool beginDrag(const ClipboardItem &item, const QImage &preview, double tileSize, QPointF press);

    // What the drag offers; none for text, a missing file or an image
    // without bytes (or whose file cannot be written).
    static std::unique_ptr<QMimeData> mimeData(const ClipboardItem &item);

Q_SIGNALS:
    void dragEnded();
    void dragSucceeded();

private:
    QPointer<QWidget> m_view;
    QRectF m_rect;
};
