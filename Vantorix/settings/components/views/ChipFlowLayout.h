#pragma once
// Lays chips out in lines: each at its size hint, left to right, a new line
// when the next one would pass the right edge. The height follows the width
// (heightForWidth), so a row of filters never runs past its window's edge and
// every chip stays where a pointer reaches it.

#include <QLayout>
#include <QList>

class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(QWidget *parent = nullptr, int spacing = 6, int lineSpacing = 6);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures, `apply` false); the height used.
    int layOut(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
    int m_lineSpacing;
};
