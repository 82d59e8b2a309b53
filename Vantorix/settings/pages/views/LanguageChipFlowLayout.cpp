#include "settings/pages/views/LanguageChipFlowLayout.h"

#include <cmath>

LanguageChipFlowLayout::LanguageChipFlowLayout(double spacing, QWidget *parent) : QLayout(parent)
{
    m_flow.spacing = spacing;
    setContentsMargins(0, 0, 0, 0);
}

LanguageChipFlowLayout::~LanguageChipFlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void LanguageChipFlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *LanguageChipFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

QList<QSizeF> LanguageChipFlowLayout::sizes() const
{
    QList<QSizeF> result;
    for (QLayoutItem *item : m_items)
        result.append(QSizeF(item->sizeHint()));
    return result;
}

QSize LanguageChipFlowLayout::sizeHint() const
{
    const QSizeF s = m_flow.size(sizes(), std::nullopt);
    return {int(std::ceil(s.width())), int(std::ceil(s.height()))};
}

QSize LanguageChipFlowLayout::minimumSize() const
{
    return {0, heightForWidth(0)};
}

int LanguageChipFlowLayout::heightForWidth(int width) const
{
    return int(std::ceil(m_flow.size(sizes(), double(width)).height()));
}

void LanguageChipFlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QList<QSizeF> s = sizes();
    const QList<QPointF> at = m_flow.placements(s, QRectF(rect));
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setGeometry(QRect(at[i].toPoint(), s[i].toSize()));
}
