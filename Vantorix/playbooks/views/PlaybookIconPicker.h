#pragma once
// The grid of the 28 playbook icons under the title "Icon"; the cell of the
// selection is marked. A click on a cell reports its symbol.

#include <QWidget>

class PlaybookIconCell;

class PlaybookIconPicker : public QWidget {
    Q_OBJECT
public:
    explicit PlaybookIconPicker(const QString &selection, QWidget *parent = nullptr);
    QList<PlaybookIconCell *> cells() const { return m_cells; }

Q_SIGNALS:
    void picked(const QString &symbol);

private:
    QList<PlaybookIconCell *> m_cells;
};
