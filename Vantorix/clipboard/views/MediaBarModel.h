#pragma once
// Every decision of the media bar: which items it shows (the history's
// images and files, the first 25), the highlighted tile (by pointer or
// arrow keys) and the tiles' sizes in the manner of a dock, and whether a
// press on a tile is a click that pastes or a drag that takes the item out.

#include "Holdwell/store/core/ClipboardItem.h"
#include "clipboard/views/PanelGlyph.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QUuid>
#include <functional>
#include <optional>

class MediaBarModel : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTiles = 25;
    static constexpr double kBaseSize = 50;
    static constexpr double kMagnifiedSize = 85;
    // A press that moves further than this on either axis is a drag.
    static constexpr double kDragDistance = 4;

    struct Sources {
        std::function<QList<ClipboardItem>()> items; // the whole history, newest first
        // Puts the item on the clipboard (the poller paused) and has it pasted.
        std::function<void(const ClipboardItem &)> paste;
        // Starts taking the item out; false when no drag began.
        std::function<bool(const ClipboardItem &)> beginDrag;
    };

    explicit MediaBarModel(Sources sources, QObject *parent = nullptr);

    QList<ClipboardItem> mediaItems() const { return m_items; }
    std::optional<int> highlighted() const { return m_highlighted; }
    double tileSize(int index) const;

    // The history changed: a different list of shown items clears the highlight.
    void reload();
    void pointerEntered(int index);
    void pointerLeft(int index);
    void left();
    void right();
    // Return: pastes the highlighted item.
    void activate();

    // A press on a tile moved by `translation`.
    void pressMoved(int index, QPointF translation);
    // The press ended; a press that stayed within less than the drag
    // distance on both axes is a click and pastes.
    void pressEnded(int index, QPointF translation);
    // The desktop's drag ended.
    void dragEnded() { m_draggingOut = false; }
    bool isDraggingOut() const { return m_draggingOut; }

    // The symbol a file tile without a picture shows, by the file's
    // extension: a document, an archive, an installable package, a disk
    // image, else a folder.
    static panelglyph::Glyph fileSymbol(const ClipboardItem &item);

Q_SIGNALS:
    void changed();

private:
    void setHighlighted(std::optional<int> index);

    Sources m_s;
    QList<ClipboardItem> m_items;
    std::optional<int> m_highlighted;
    bool m_draggingOut = false;
};
