#pragma once
// The playbooks page's list, drawn by a delegate over one model row per
// playbook (no widget per row): its icon, name, description line, the example
// count, the activity caption and a chevron, with a divider between rows.
// The rename and delete buttons are one pair of widgets (beside the list, in
// its parent, where screen readers reach them) that stands over the row under
// the pointer. A click opens a row; the context menu offers
// rename, edit details and delete. A row being renamed shows the caller's
// widget in its place.

#include "api/PlaybookRecords.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <optional>

class RowIconButton;

// The rows' data, ready to draw.
class PlaybookRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        SymbolRole = Qt::UserRole + 1,
        DescriptionRole, // the description line; empty: none
        CountRole, // "1,234 examples", "No examples yet" or empty
        CaptionRole, // the activity caption; empty: none
        IdRole,
    };
    struct Row {
        VantorixPlaybook playbook;
        QString symbol;
        QString symbolName; // the icon's name for screen readers ("Envelope")
        std::optional<QString> description;
        QString count;
        std::optional<QString> caption;
        QString tooltip;
    };

    explicit PlaybookRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(QList<Row> rows);
    const QList<Row> &rows() const { return m_rows; }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<Row> m_rows;
};

class PlaybookRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCountWidth = 110;
    static constexpr int kCaptionWidth = 130;
    static constexpr int kActionsWidth = 54;
    using QStyledItemDelegate::QStyledItemDelegate;

    // The columns of a row drawn in `row`.
    static QRect iconRect(const QRect &row);
    static QRect textRect(const QRect &row);
    static QRect actionsRect(const QRect &row);
    static QRect countRect(const QRect &row);
    static QRect captionRect(const QRect &row);
    static QRect chevronRect(const QRect &row);
    static int rowHeight(bool withDescription) { return withDescription ? 52 : 44; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class PlaybookListView : public QListView {
    Q_OBJECT
public:
    explicit PlaybookListView(QWidget *parent = nullptr);

    PlaybookRowsModel &rowsModel() { return m_model; }
    void setRows(QList<PlaybookRowsModel::Row> rows);
    // The row whose buttons show (the pointer's), -1 for none.
    int hoveredRow() const { return m_hovered; }
    void setHoveredRow(int row);
    RowIconButton *renameButton() const { return m_rename; }
    RowIconButton *deleteButton() const { return m_delete; }
    // Shows `widget` in place of the row of that playbook (a rename).
    void showInPlace(const QString &playbookId, QWidget *widget);

Q_SIGNALS:
    void openRequested(const VantorixPlaybook &playbook);
    void renameRequested(const VantorixPlaybook &playbook);
    void editDetailsRequested(const VantorixPlaybook &playbook);
    void deleteRequested(const VantorixPlaybook &playbook);

protected:
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeActions();
    std::optional<VantorixPlaybook> playbookAt(int row) const;

    PlaybookRowsModel m_model;
    PlaybookRowDelegate m_delegate;
    QWidget *m_actions;
    RowIconButton *m_rename;
    RowIconButton *m_delete;
    int m_hovered = -1;
};
