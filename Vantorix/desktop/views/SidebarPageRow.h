#pragma once
// One row of the sidebar's lists: the page's symbol, its title, and at its trailing edge
// the blue capsule while selected, else an optional hint (the key that opens
// the page). A selected row has a faint fill; rows have no hover effect and
// look the same pressed.

#include "settings/views/PageRowButton.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QTextLayout>
#include <memory>

class SidebarPageRow : public PageRowButton {
    Q_OBJECT
public:
    // symbol: a system symbol name ("house.fill"); empty draws none.
    SidebarPageRow(const QString &title, const QString &hint, QWidget *parent = nullptr,
                   const QString &symbol = QString());

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString hint() const { return m_hint; }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Draws `text` as QPainter::drawText(rect, Qt::AlignVCenter | alignment,
    // text) does, from a layout made once for the text and font: laying the
    // title and the hint out again at every paint was most of a row's paint,
    // and a page change paints two rows.
    void drawLine(QPainter &p, std::unique_ptr<QTextLayout> &layout, const QString &text, const QFont &font,
                  const QRectF &rect, Qt::Alignment alignment);

    // The selected row's faint fill, drawn from an image made once for the
    // row's size and colour: filling the rounded shape afresh at each paint
    // was the other large part of it.
    void drawHighlight(QPainter &p);
    // The title as it fits `width`, cut with "…" once for each width, title
    // and font: measuring it at every paint cost as much as the layout did.
    const QString &elidedTitle(int width);
    void drawCapsule(QPainter &p);

    QString m_hint;
    QString m_symbol;
    bool m_selected = false;
    QString m_elidedTitle;
    QString m_elidedFrom;
    QFont m_elidedFont;
    int m_elidedWidth = -1;
    std::unique_ptr<QTextLayout> m_titleLayout;
    std::unique_ptr<QTextLayout> m_hintLayout;
    QImage m_highlight;
    QColor m_highlightColour;
};
