#pragma once
// What the shelf's preview panel shows for an item, decided off the GUI
// thread: the kind of content (and so the panel's size), the title, the
// text of a text file, the picture, or the sentence shown instead.

#include "Holdwell/recentmedia/ShelfGeometry.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QImage>
#include <QString>
#include <optional>

struct RecentMediaPreviewContent {
    shelfgeometry::PreviewContent kind = shelfgeometry::PreviewContent::Other;
    QString title;
    std::optional<QString> text; // a text file's beginning
    QImage picture; // the picture shown, when there is one
    QString path; // a file shown by its path
    QString message; // "Image not available" …; empty when something shows

    // The picture's longest side in the panel.
    static constexpr int kImageMaxSize = 420;
    // Reads what the item shows: files are read (at most 512000 bytes of
    // text) and pictures decoded, so this runs on a worker.
    static RecentMediaPreviewContent load(const ClipboardItem &item, const QImage &thumbnail);
    // What is shown without reading anything: the tile's picture, else the
    // file's path, else "Image not available".
    static RecentMediaPreviewContent unread(const ClipboardItem &item, const QImage &thumbnail);
    static QString titleOf(const ClipboardItem &item);
};
