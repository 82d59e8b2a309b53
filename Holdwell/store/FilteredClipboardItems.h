#pragma once
// The history's items that match a search, as positions into the history's
// own list, so a search that keeps most entries copies no item. Cheap to copy:
// both lists are shared. Reads like a list (size, at, iteration).

#include "Holdwell/store/core/ClipboardItem.h"

#include <QList>
#include <memory>
#include <vector>

class FilteredClipboardItems {
public:
    FilteredClipboardItems() = default;
    // Every item, in order.
    explicit FilteredClipboardItems(QList<ClipboardItem> all) : m_all(std::move(all)) {}
    // The items at these positions of `all`, in the positions' order.
    FilteredClipboardItems(QList<ClipboardItem> all, std::vector<qsizetype> positions)
        : m_all(std::move(all)), m_positions(std::make_shared<const std::vector<qsizetype>>(std::move(positions)))
    {}

    qsizetype size() const { return m_positions ? qsizetype(m_positions->size()) : m_all.size(); }
    bool isEmpty() const { return size() == 0; }
    const ClipboardItem &at(qsizetype row) const
    {
        return m_positions ? m_all.at((*m_positions)[size_t(row)]) : m_all.at(row);
    }
    const ClipboardItem &first() const { return at(0); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ClipboardItem;
        using difference_type = qsizetype;
        using pointer = const ClipboardItem *;
        using reference = const ClipboardItem &;
        const_iterator(const FilteredClipboardItems *items, qsizetype row) : m_items(items), m_row(row) {}
        reference operator*() const { return m_items->at(m_row); }
        pointer operator->() const { return &m_items->at(m_row); }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_row == other.m_row; }

    private:
        const FilteredClipboardItems *m_items;
        qsizetype m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // A list of copies, for callers that keep the items.
    QList<ClipboardItem> toList() const
    {
        if (!m_positions)
            return m_all;
        QList<ClipboardItem> list;
        list.reserve(size());
        for (const qsizetype position : *m_positions)
            list << m_all.at(position);
        return list;
    }

private:
    QList<ClipboardItem> m_all;
    std::shared_ptr<const std::vector<qsizetype>> m_positions; // none: every item
};
