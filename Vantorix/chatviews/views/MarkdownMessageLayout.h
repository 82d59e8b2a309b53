#pragma once
// The geometry and drawing of a chat message's blocks, without widgets: each
// paragraph, table cell and code block is one piece of text with its inline
// styles, laid out once per width by QTextLayout. Only wrapping paragraphs
// are laid out to learn the message's height; cells and code never wrap, so
// their heights come from the fonts and their widths are measured when they
// are first drawn. A piece's inline markdown is parsed when the piece is
// first laid out, and a long message may lay out only part of its
// paragraphs, estimating the others' heights (see heightForWidth). The text
// is never read as markup: it is drawn as written with the styles the inline
// parse gave it.

#include "chat/ChatMessageBlocks.h"
#include "chat/InlineMarkdown.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPainter;

struct MarkdownMessageScheme {
    QColor ink; // text: white on the user's bubble, the window's text colour otherwise
    QColor link; // link text
    QColor highlight; // selection background
    QColor highlightedText;
    QFont font; // the widget's font; sizes are set here
    bool user = false;
};

class MarkdownMessageLayout {
public:
    static constexpr int kBlockSpacing = 8;

    struct Hit {
        int piece = -1; // -1: no text under the point
        int cursor = 0; // position between characters
        QString link; // the link under the point, if any
    };

    MarkdownMessageLayout(const QList<ChatMessageBlock> &blocks, const MarkdownMessageScheme &scheme);
    ~MarkdownMessageLayout();

    // The blocks from `first` on are replaced by `blocks` (a message whose
    // end changed); the earlier ones keep their pieces and layout. Gives the
    // index of the first piece made anew.
    int replaceBlocksFrom(int first, const QList<ChatMessageBlock> &blocks);

    // Lays the message out at this width (cached until the width changes)
    // and gives its height.
    int heightForWidth(int width);
    // The same, laying out only the paragraphs that meet the band [from, to]
    // of the message: the height of every other paragraph not laid out yet
    // is estimated from its length. Drawing lays out what it draws.
    int heightForWidth(int width, qreal from, qreal to);
    // Lays out further paragraphs, from the top, for about `budgetNs`; true
    // once nothing is estimated.
    bool layOutMore(int width, qint64 budgetNs);
    bool isExact();

    // The box of each block in the message's coordinates, in block order; an
    // empty box for a block that draws nothing (a table of one row).
    QList<QRectF> blockRects(int width);
    // A block's horizontal scroll range (tables and code): how far its
    // content reaches past its box; 0 for the others.
    qreal scrollRange(int block);
    qreal scrollOffset(int block) const;
    // Moves a block's content by dx, clamped to its range; false if nothing moved.
    bool scrollBy(int block, qreal dx);
    // The block under a point, or -1.
    int blockAt(const QPointF &point) const;

    Hit hitTest(const QPointF &point);
    // The position in a piece nearest to a point anywhere in the message
    // (a selection's end dragged outside its piece).
    int cursorAt(int piece, const QPointF &point);
    int pieceCount() const;
    QString pieceText(int piece) const;
    bool pieceSelectable(int piece) const;

    // Draws the blocks meeting `exposed`; a selection is a piece with a
    // range [from, to).
    struct Selection {
        int piece = -1;
        int from = 0;
        int to = 0;
    };
    void paint(QPainter &painter, const QRectF &exposed, const Selection &selection);

private:
    struct Piece;
    struct Box;

    void buildPieces(const QList<ChatMessageBlock> &blocks);
    // `piece` is `old` grown at its end: old's laid-out lines but its last are kept.
    static void keepLines(Piece &old, Piece &piece);
    // A piece of `text`, read as inline markdown when it is first needed
    // if `parseInline`, else drawn as written.
    int addPiece(int box, const QString &text, const QFont &font, const QColor &colour, bool parseInline,
                 bool selectable);
    void ensureParsed(Piece &piece) const;
    void layOutWrapped(Piece &piece, qreal width);
    void ensureLaidOut(Piece &piece);
    void ensureTableColumns(Box &box);
    qreal lineHeight(const Piece &piece) const;
    qreal averageCharWidth(const Piece &piece) const;
    qreal estimatedHeight(const Piece &piece, qreal width) const;
    bool isLaidOut(const Piece &piece) const;
    void setWidth(int width);
    void place();
    QPointF pieceOrigin(const Box &box, int pieceInBox) const;
    // `visible`: where the painter draws, in its coordinates (lines outside
    // it are skipped); invalid: everywhere.
    void paintPiece(QPainter &painter, Piece &piece, const QPointF &origin, const Selection &selection, int index,
                    const QRectF &visible = QRectF());

    MarkdownMessageScheme m_scheme;
    QFont m_textFont, m_cellFont, m_headerFont, m_codeFont;
    std::vector<std::unique_ptr<Piece>> m_pieces;
    std::vector<Box> m_boxes;
    struct LineHeight {
        QFont font;
        bool usesCodeFont = false;
        qreal height = 0;
        qreal averageWidth = 0; // 0: not measured yet
    };
    mutable std::vector<LineHeight> m_lineHeights;
    int m_width = -1;
    int m_height = 0;
    bool m_placed = false; // the boxes' places hold for the pieces' present sizes
    int m_estimated = 0; // paragraphs whose height is estimated
};
