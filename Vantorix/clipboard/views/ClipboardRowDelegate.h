#pragma once
// Paints the history panel's rows: the quick-paste badge, the entry's label
// (a symbol before files and pictures, a thumbnail for images), the info line
// while the row is selected or the pointer rested on it, and the delete
// button while the pointer is over it. Only rows in view are painted; an
// image is decoded once, the first time its row is painted.

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QUuid>

class Clock;
class ClipboardPanelModel;

class ClipboardRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kTextRowHeight = 34;
    static constexpr int kImageRowHeight = 48;

    ClipboardRowDelegate(ClipboardPanelModel &model, Clock &clock, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Where a row's delete button is.
    static QRect deleteButtonRect(const QRect &row);

private:
    ClipboardPanelModel &m_model;
    Clock &m_clock;
    mutable QHash<QUuid, QPixmap> m_thumbnails;
};
