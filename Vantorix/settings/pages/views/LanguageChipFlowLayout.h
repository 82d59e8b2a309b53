#pragma once
// A layout that places its widgets as LanguageChipFlow says: each at its
// ideal size, left to right, wrapping to a new line when the next would not fit.

#include "settings/LanguageChipFlow.h"

#include <QLayout>
#include <QList>

class LanguageChipFlowLayout : public QLayout {
public:
    explicit LanguageChipFlowLayout(double spacing, QWidget *parent = nullptr);
    ~LanguageChipFlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return {}; }

private:
    QList<QSizeF> sizes() const;
    LanguageChipFlow m_flow;
    QList<QLayoutItem *> m_items;
};
