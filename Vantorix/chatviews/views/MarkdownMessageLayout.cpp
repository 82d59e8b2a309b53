#include "chatviews/views/MarkdownMessageLayout.h"

#include <QFontDatabase>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr qreal kNoWrapWidth = 1e6;
constexpr qreal kTextLineGap = 3;
constexpr qreal kCellMinimumWidth = 80;
constexpr qreal kCellPadX = 10;
constexpr qreal kHeaderPadY = 6;
constexpr qreal kBodyPadY = 5;
constexpr qreal kCodePad = 12;
constexpr qreal kCornerRadius = 8;

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

// QTextLayout breaks lines only at U+2028; the index of every character stays.
QString withLineSeparators(QString text)
{
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// The styles of [0, end) of a text.
QList<QTextLayout::FormatRange> formatsBefore(const QList<QTextLayout::FormatRange> &formats, int end)
{
    QList<QTextLayout::FormatRange> before;
    for (const QTextLayout::FormatRange &f : formats)
        if (f.start < end)
            before.append(QTextLayout::FormatRange{f.start, std::min(f.length, end - f.start), f.format});
    return before;
}

// The styles of a text's part from `start` on, in the part's positions.
QList<QTextLayout::FormatRange> formatsFrom(const QList<QTextLayout::FormatRange> &formats, int start)
{
    if (start == 0)
        return formats;
    QList<QTextLayout::FormatRange> from;
    for (const QTextLayout::FormatRange &f : formats) {
        const int end = f.start + f.length;
        if (end > start) {
            const int begin = std::max(f.start, start);
            from.append(QTextLayout::FormatRange{begin - start, end - begin, f.format});
        }
    }
    return from;
}

// Each line of a piece in order (a grown paragraph's kept lines, then its
// tail) with where its layout's text starts in the piece and how far below
// the piece's top the layout lies; stops when `visit` says so.
template<typename PieceType, typename Visit>
void forEachPieceLine(const PieceType &piece, Visit visit)
{
    for (const auto &segment : piece.kept)
        for (int i = 0; i < segment.lines; ++i)
            if (visit(segment.layout->lineAt(i), segment.start, segment.y))
                return;
    if (piece.layout)
        for (int i = 0; i < piece.layout->lineCount(); ++i)
            if (visit(piece.layout->lineAt(i), piece.tailStart, piece.tailY))
                return;
}

} // namespace

struct MarkdownMessageLayout::Piece {
    struct Link {
        int start = 0;
        int end = 0;
        QString address;
    };
    // Leading lines of a paragraph that grew, kept from the piece it grew
    // from: the first `lines` lines of `layout`, whose text starts at `start`
    // in the piece, drawn `y` below the piece's top.
    struct Segment {
        int start = 0;
        int lines = 0;
        std::unique_ptr<QTextLayout> layout;
        qreal y = 0;
        qreal bottom = 0; // of its last kept line, in the piece
        qreal width = 0;
    };
    int box = 0;
    QString source; // as written
    QString text;
    QList<QTextLayout::FormatRange> formats;
    QList<Link> links;
    QFont font;
    QColor colour;
    bool selectable = true;
    bool wraps = false;
    bool parsed = true; // false: `text` is still the markdown as written
    bool usesCodeFont = false;
    // The text from tailStart on (all of it but for a grown paragraph's kept lines).
    std::unique_ptr<QTextLayout> layout;
    std::vector<Segment> kept;
    int tailStart = 0;
    qreal tailY = 0;
    // A grown paragraph's kept lines hold only while its parsed text and
    // styles before tailStart are these, at the width they were laid out at.
    QString keptText;
    QList<QTextLayout::FormatRange> keptFormats;
    qreal keptWidth = -1;
    qreal laidWidth = -1; // the width a wrapping piece was laid out at; 0: laid out without wrapping
    QSizeF size; // after layout
    QPointF origin; // of the text, in its box's content
    QRectF area; // where a point belongs to this piece, in its box's content
};

struct MarkdownMessageLayout::Box {
    struct Row {
        int firstPiece = 0;
        int cells = 0;
        bool header = false;
        bool tinted = false;
        qreal y = 0;
        qreal height = 0;
    };
    ChatMessageBlock::Kind kind = ChatMessageBlock::Kind::Text;
    bool drawn = true;
    QRectF rect; // in the message, before scrolling; width: the message's
    qreal scroll = 0;
    std::vector<int> pieces;
    std::vector<Row> rows;
    bool measured = false; // tables and code: content width known
    qreal contentWidth = 0;
    qreal contentHeight = 0;
};

MarkdownMessageLayout::MarkdownMessageLayout(const QList<ChatMessageBlock> &blocks, const MarkdownMessageScheme &scheme)
    : m_scheme(scheme)
{
    m_textFont = scheme.font;
    m_textFont.setPointSizeF(14.5);
    m_cellFont = scheme.font;
    m_cellFont.setPointSizeF(12);
    m_headerFont = m_cellFont;
    m_headerFont.setWeight(QFont::DemiBold);
    m_codeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_codeFont.setPointSizeF(12.5);
    buildPieces(blocks);
}

MarkdownMessageLayout::~MarkdownMessageLayout() = default;

void MarkdownMessageLayout::buildPieces(const QList<ChatMessageBlock> &blocks)
{
    const auto bodyStart = [](const QList<QStringList> &rows) -> qsizetype {
        return chatblocks::isSeparatorRow(rows.at(1)) ? 2 : 1;
    };
    m_boxes.reserve(size_t(blocks.size()));
    for (const ChatMessageBlock &block : blocks) {
        const int boxIndex = int(m_boxes.size());
        m_boxes.push_back(Box{});
        m_boxes.back().kind = block.kind;
        switch (block.kind) {
        case ChatMessageBlock::Kind::Text:
            m_boxes.back().pieces.push_back(addPiece(boxIndex, block.text, m_textFont, m_scheme.ink, true, true));
            m_pieces.back()->wraps = true;
            break;
        case ChatMessageBlock::Kind::CodeBlock:
            m_boxes.back().pieces.push_back(addPiece(boxIndex, block.text, m_codeFont, m_scheme.ink, false, true));
            break;
        case ChatMessageBlock::Kind::Table: {
            const QList<QStringList> &rows = block.rows;
            if (rows.size() < 2) {
                m_boxes.back().drawn = false; // a lone row draws nothing
                break;
            }
            const qsizetype firstBodyRow = bodyStart(rows);
            const auto addRow = [&](const QStringList &cells, bool header, bool tinted) {
                Box::Row row;
                row.firstPiece = int(m_pieces.size());
                row.cells = int(cells.size());
                row.header = header;
                row.tinted = tinted;
                for (const QString &cell : cells) {
                    const int piece = header
                        ? addPiece(boxIndex, cell, m_headerFont, m_scheme.ink, false, false)
                        : addPiece(boxIndex, cell, m_cellFont, withOpacity(m_scheme.ink, m_scheme.user ? 0.9 : 1.0),
                                   true, true);
                    m_boxes[size_t(boxIndex)].pieces.push_back(piece);
                }
                m_boxes[size_t(boxIndex)].rows.push_back(row);
            };
            addRow(rows.at(0), true, false);
            for (qsizetype i = firstBodyRow; i < rows.size(); ++i)
                addRow(rows.at(i), false, (i - firstBodyRow) % 2 == 1);
            break;
        }
        }
    }
}

int MarkdownMessageLayout::replaceBlocksFrom(int first, const QList<ChatMessageBlock> &blocks)
{
    first = std::clamp(first, 0, int(m_boxes.size()));
    // The last paragraph grew: the lines it had, but for its last one, stay laid out.
    std::unique_ptr<Piece> grownFrom;
    if (first == int(m_boxes.size()) - 1 && !blocks.isEmpty() && blocks.first().kind == ChatMessageBlock::Kind::Text
        && m_boxes[size_t(first)].kind == ChatMessageBlock::Kind::Text && !m_boxes[size_t(first)].pieces.empty()) {
        std::unique_ptr<Piece> &old = m_pieces[size_t(m_boxes[size_t(first)].pieces.front())];
        if (blocks.first().text.startsWith(old->source))
            grownFrom = std::move(old);
    }
    // Pieces are made in block order: those of the replaced blocks are the last ones.
    size_t firstPiece = m_pieces.size();
    for (size_t b = size_t(first); b < m_boxes.size(); ++b)
        if (!m_boxes[b].pieces.empty()) {
            firstPiece = size_t(m_boxes[b].pieces.front());
            break;
        }
    m_pieces.resize(firstPiece);
    m_boxes.resize(size_t(first));
    buildPieces(blocks);
    if (grownFrom && firstPiece < m_pieces.size())
        keepLines(*grownFrom, *m_pieces[firstPiece]);
    m_placed = false;
    return int(firstPiece);
}

void MarkdownMessageLayout::keepLines(Piece &old, Piece &piece)
{
    if (!old.layout || old.laidWidth <= 0 || !old.parsed)
        return;
    piece.kept = std::move(old.kept);
    piece.tailStart = old.tailStart;
    piece.tailY = old.tailY;
    const int lines = old.layout->lineCount();
    if (lines >= 2) {
        // The old tail's lines but its last are kept as they are drawn.
        Piece::Segment segment;
        segment.start = old.tailStart;
        segment.lines = lines - 1;
        segment.y = old.tailY;
        const QTextLine lastKept = old.layout->lineAt(lines - 2);
        segment.bottom = old.tailY + lastKept.y() + lastKept.height();
        for (int i = 0; i < lines - 1; ++i)
            segment.width = std::max(segment.width, old.layout->lineAt(i).naturalTextWidth());
        const QTextLine next = old.layout->lineAt(lines - 1);
        piece.tailStart = old.tailStart + next.textStart();
        piece.tailY = old.tailY + next.y();
        segment.layout = std::move(old.layout);
        piece.kept.push_back(std::move(segment));
    }
    if (piece.kept.empty()) {
        piece.tailStart = 0;
        piece.tailY = 0;
        return;
    }
    piece.keptText = old.text.left(piece.tailStart);
    piece.keptFormats = formatsBefore(old.formats, piece.tailStart);
    piece.keptWidth = old.laidWidth;
}

int MarkdownMessageLayout::addPiece(int box, const QString &text, const QFont &font, const QColor &colour,
                                    bool parseInline, bool selectable)
{
    auto piece = std::make_unique<Piece>();
    piece->box = box;
    piece->font = font;
    piece->colour = colour;
    piece->selectable = selectable;
    piece->source = text;
    piece->text = text; // as written until it is parsed
    piece->parsed = !parseInline;
    m_pieces.push_back(std::move(piece));
    return int(m_pieces.size()) - 1;
}

void MarkdownMessageLayout::ensureParsed(Piece &piece) const
{
    if (piece.parsed)
        return;
    piece.parsed = true;
    const std::optional<QList<InlineRun>> runs = inlinemarkdown::parse(piece.text);
    if (!runs)
        return; // verbatim
    piece.text.clear();
    for (const InlineRun &run : *runs) {
        const int start = int(piece.text.size());
        piece.text += run.text;
        if (!run.strong && !run.emphasis && !run.code && !run.strikethrough && run.link.isEmpty())
            continue;
        QTextCharFormat format;
        if (run.strong)
            format.setFontWeight(QFont::Bold);
        if (run.emphasis)
            format.setFontItalic(true);
        if (run.strikethrough)
            format.setFontStrikeOut(true);
        if (run.code) {
            format.setFontFamilies(m_codeFont.families());
            format.setFontFixedPitch(true);
            piece.usesCodeFont = true;
        }
        if (!run.link.isEmpty()) {
            format.setForeground(m_scheme.link);
            format.setFontUnderline(true);
            piece.links.append(Piece::Link{start, int(piece.text.size()), run.link});
        }
        piece.formats.append(QTextLayout::FormatRange{start, int(run.text.size()), format});
    }
}

qreal MarkdownMessageLayout::averageCharWidth(const Piece &piece) const
{
    for (const LineHeight &known : m_lineHeights)
        if (known.usesCodeFont == piece.usesCodeFont && known.font.isCopyOf(piece.font) && known.averageWidth > 0)
            return known.averageWidth;
    lineHeight(piece);
    for (LineHeight &known : m_lineHeights)
        if (known.usesCodeFont == piece.usesCodeFont && known.font.isCopyOf(piece.font)) {
            known.averageWidth = std::max<qreal>(1, QFontMetricsF(piece.font).averageCharWidth());
            return known.averageWidth;
        }
    return 1;
}

qreal MarkdownMessageLayout::lineHeight(const Piece &piece) const
{
    // Pieces share a few fonts (copies of the layout's own), so their line
    // heights are measured once each.
    for (const LineHeight &known : m_lineHeights)
        if (known.usesCodeFont == piece.usesCodeFont && known.font.isCopyOf(piece.font))
            return known.height;
    // A line is as tall as the tallest ascent and descent of the fonts on it.
    const QFontMetricsF base(piece.font);
    qreal ascent = base.ascent();
    qreal descent = base.descent();
    if (piece.usesCodeFont) {
        QFont code = piece.font;
        code.setFamilies(m_codeFont.families());
        code.setFixedPitch(true);
        const QFontMetricsF mono(code);
        ascent = std::max(ascent, mono.ascent());
        descent = std::max(descent, mono.descent());
    }
    m_lineHeights.push_back(LineHeight{piece.font, piece.usesCodeFont, ascent + descent, 0});
    return ascent + descent;
}

namespace {

// The piece's text in one layout of its own, wrapped or on single lines.
std::unique_ptr<QTextLayout> pieceLayout(const QString &text, const QFont &font,
                                         const QList<QTextLayout::FormatRange> &formats, QTextOption::WrapMode wrap)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setFormats(formats);
    layout->setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(wrap);
    layout->setTextOption(option);
    return layout;
}

// Lays the lines out at that width, `gap` apart; the widest line and their height.
QSizeF layOutLines(QTextLayout &layout, qreal width, qreal gap)
{
    layout.beginLayout();
    qreal y = 0;
    qreal widest = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (!first)
            y += gap;
        first = false;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return {widest, y};
}

} // namespace

void MarkdownMessageLayout::layOutWrapped(Piece &piece, qreal width)
{
    if (piece.laidWidth == width && piece.layout)
        return;
    ensureParsed(piece);
    if (!piece.kept.empty()) {
        // Kept lines hold at their width while the text and styles before the
        // tail are as they were (a closing mark may restyle earlier text).
        const bool hold = !piece.layout && piece.keptWidth == width && piece.text.startsWith(piece.keptText)
            && formatsBefore(piece.formats, piece.tailStart) == piece.keptFormats;
        if (!hold) {
            piece.kept.clear();
            piece.tailStart = 0;
            piece.tailY = 0;
            piece.layout.reset();
        }
        piece.keptText.clear();
        piece.keptFormats.clear();
    }
    if (!piece.layout)
        piece.layout = pieceLayout(withLineSeparators(piece.text.mid(piece.tailStart)), piece.font,
                                   formatsFrom(piece.formats, piece.tailStart),
                                   QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QSizeF size = layOutLines(*piece.layout, width, kTextLineGap);
    piece.laidWidth = width;
    qreal widest = size.width();
    for (const Piece::Segment &segment : piece.kept)
        widest = std::max(widest, segment.width);
    piece.size = QSizeF(widest, piece.text.isEmpty() ? 0 : piece.tailY + size.height());
}

void MarkdownMessageLayout::ensureLaidOut(Piece &piece)
{
    if (piece.wraps) {
        if (!isLaidOut(piece)) {
            layOutWrapped(piece, std::max(m_width, 1));
            m_placed = false;
        }
        return;
    }
    if (piece.layout)
        return;
    ensureParsed(piece);
    piece.layout = pieceLayout(withLineSeparators(piece.text), piece.font, piece.formats, QTextOption::NoWrap);
    piece.size = layOutLines(*piece.layout, kNoWrapWidth, 0);
    piece.laidWidth = 0;
}

void MarkdownMessageLayout::ensureTableColumns(Box &box)
{
    if (box.measured || box.kind == ChatMessageBlock::Kind::Text || !box.drawn)
        return;
    box.measured = true;
    if (box.kind == ChatMessageBlock::Kind::CodeBlock) {
        Piece &code = *m_pieces[size_t(box.pieces.front())];
        ensureLaidOut(code);
        box.contentWidth = code.size.width() + 2 * kCodePad;
        code.area = QRectF(0, 0, std::max(box.contentWidth, box.rect.width()), box.contentHeight);
        return;
    }
    qreal widest = 0;
    for (const Box::Row &row : box.rows) {
        qreal x = 0;
        const qreal pad = row.header ? kHeaderPadY : kBodyPadY;
        for (int c = 0; c < row.cells; ++c) {
            Piece &cell = *m_pieces[size_t(row.firstPiece + c)];
            ensureLaidOut(cell);
            const qreal width = std::max(kCellMinimumWidth, cell.size.width() + 2 * kCellPadX);
            cell.origin = QPointF(x + kCellPadX, row.y + pad);
            cell.area = QRectF(x, row.y, width, row.height);
            x += width;
        }
        widest = std::max(widest, x);
    }
    box.contentWidth = widest;
}

qreal MarkdownMessageLayout::estimatedHeight(const Piece &piece, qreal width) const
{
    // Each written line wraps after about as many average characters as the
    // width holds; the lines are as tall as the font's.
    const qreal perLine = std::max<qreal>(1, std::floor(width / averageCharWidth(piece)));
    qsizetype lines = 0;
    qsizetype from = 0;
    for (;;) {
        const qsizetype newline = piece.text.indexOf(QLatin1Char('\n'), from);
        const qsizetype length = (newline < 0 ? piece.text.size() : newline) - from;
        lines += std::max<qsizetype>(1, qsizetype(std::ceil(qreal(length) / perLine)));
        if (newline < 0)
            break;
        from = newline + 1;
    }
    return piece.text.isEmpty() ? 0 : qreal(lines) * lineHeight(piece) + qreal(lines - 1) * kTextLineGap;
}

int MarkdownMessageLayout::heightForWidth(int width)
{
    constexpr qreal kEverywhere = std::numeric_limits<qreal>::infinity();
    return heightForWidth(width, -kEverywhere, kEverywhere);
}

bool MarkdownMessageLayout::isLaidOut(const Piece &piece) const
{
    return piece.layout && piece.laidWidth == m_width;
}

int MarkdownMessageLayout::heightForWidth(int width, qreal from, qreal to)
{
    setWidth(width);
    // Laying a paragraph out moves the blocks below it, which may bring
    // others into the range: again until none is left estimated there.
    for (;;) {
        if (!m_placed)
            place();
        bool laid = false;
        for (const Box &box : m_boxes) {
            if (box.kind != ChatMessageBlock::Kind::Text || !box.drawn || box.rect.bottom() < from
                || box.rect.top() >= to)
                continue;
            Piece &text = *m_pieces[size_t(box.pieces.front())];
            if (!isLaidOut(text)) {
                layOutWrapped(text, m_width);
                laid = true;
            }
        }
        if (!laid)
            return m_height;
        m_placed = false;
    }
}

bool MarkdownMessageLayout::layOutMore(int width, qint64 budgetNs)
{
    setWidth(width);
    QElapsedTimer clock;
    clock.start();
    for (const Box &box : m_boxes) {
        if (box.kind != ChatMessageBlock::Kind::Text || !box.drawn)
            continue;
        Piece &text = *m_pieces[size_t(box.pieces.front())];
        if (isLaidOut(text))
            continue;
        if (clock.nsecsElapsed() >= budgetNs)
            break;
        layOutWrapped(text, m_width);
        m_placed = false;
    }
    if (!m_placed)
        place();
    return m_estimated == 0;
}

bool MarkdownMessageLayout::isExact()
{
    if (!m_placed)
        place();
    return m_width > 0 && m_estimated == 0;
}

void MarkdownMessageLayout::setWidth(int width)
{
    width = std::max(width, 1);
    if (width == m_width)
        return;
    m_width = width;
    m_placed = false;
    for (Box &box : m_boxes) {
        box.scroll = 0;
        if (box.kind == ChatMessageBlock::Kind::CodeBlock)
            box.measured = false; // its hit area follows the width
    }
}

void MarkdownMessageLayout::place()
{
    m_placed = true;
    m_estimated = 0;
    const qreal width = m_width;
    qreal y = 0;
    bool first = true;
    for (Box &box : m_boxes) {
        if (!box.drawn) {
            box.rect = QRectF(0, y, 0, 0);
            continue;
        }
        if (!first)
            y += kBlockSpacing;
        first = false;
        qreal height = 0;
        switch (box.kind) {
        case ChatMessageBlock::Kind::Text: {
            Piece &text = *m_pieces[size_t(box.pieces.front())];
            // A paragraph once shaped is broken into lines again at a new
            // width (cheap next to shaping): only paragraphs never laid
            // out are estimated, so every width asked for agrees once they
            // all are.
            if (text.layout && !isLaidOut(text))
                layOutWrapped(text, width);
            if (isLaidOut(text)) {
                height = text.size.height();
            } else {
                height = estimatedHeight(text, width);
                ++m_estimated;
            }
            text.origin = QPointF(0, 0);
            text.area = QRectF(0, 0, width, height);
            break;
        }
        case ChatMessageBlock::Kind::CodeBlock: {
            Piece &code = *m_pieces[size_t(box.pieces.front())];
            const qsizetype lines = code.text.count(QLatin1Char('\n')) + 1;
            height = qreal(lines) * lineHeight(code) + 2 * kCodePad;
            code.origin = QPointF(kCodePad, kCodePad);
            break;
        }
        case ChatMessageBlock::Kind::Table:
            if (box.contentHeight == 0) {
                qreal rowY = 0;
                for (Box::Row &row : box.rows) {
                    qreal tallest = 0;
                    for (int c = 0; c < row.cells; ++c) {
                        // A code span's font may make its row taller; only a
                        // cell with a backtick can hold one.
                        Piece &cell = *m_pieces[size_t(row.firstPiece + c)];
                        if (!cell.parsed && cell.text.contains(QLatin1Char('`')))
                            ensureParsed(cell);
                        tallest = std::max(tallest, lineHeight(cell));
                    }
                    row.y = rowY;
                    row.height = tallest + 2 * (row.header ? kHeaderPadY : kBodyPadY);
                    rowY += row.height;
                }
                box.contentHeight = rowY;
            }
            height = box.contentHeight;
            break;
        }
        box.contentHeight = height;
        box.rect = QRectF(0, y, width, height);
        y += height;
    }
    m_height = int(std::ceil(y));
}

QList<QRectF> MarkdownMessageLayout::blockRects(int width)
{
    heightForWidth(width);
    QList<QRectF> rects;
    for (Box &box : m_boxes) {
        if (!box.drawn) {
            rects.append(QRectF());
            continue;
        }
        QRectF rect = box.rect;
        if (box.kind == ChatMessageBlock::Kind::Table) {
            ensureTableColumns(box);
            rect.setWidth(std::min(box.contentWidth, rect.width()));
        }
        rects.append(rect);
    }
    return rects;
}

qreal MarkdownMessageLayout::scrollRange(int block)
{
    if (block < 0 || size_t(block) >= m_boxes.size())
        return 0;
    Box &box = m_boxes[size_t(block)];
    ensureTableColumns(box);
    if (box.kind == ChatMessageBlock::Kind::Text || !box.drawn)
        return 0;
    return std::max<qreal>(0, box.contentWidth - box.rect.width());
}

qreal MarkdownMessageLayout::scrollOffset(int block) const
{
    return block >= 0 && size_t(block) < m_boxes.size() ? m_boxes[size_t(block)].scroll : 0;
}

bool MarkdownMessageLayout::scrollBy(int block, qreal dx)
{
    const qreal range = scrollRange(block);
    if (range <= 0)
        return false;
    Box &box = m_boxes[size_t(block)];
    const qreal next = std::clamp(box.scroll + dx, qreal(0), range);
    if (next == box.scroll)
        return false;
    box.scroll = next;
    return true;
}

int MarkdownMessageLayout::blockAt(const QPointF &point) const
{
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i].drawn && m_boxes[i].rect.contains(point))
            return int(i);
    return -1;
}

MarkdownMessageLayout::Hit MarkdownMessageLayout::hitTest(const QPointF &point)
{
    Hit hit;
    const int block = blockAt(point);
    if (block < 0)
        return hit;
    Box &box = m_boxes[size_t(block)];
    ensureTableColumns(box);
    const QPointF local = point - box.rect.topLeft() + QPointF(box.scroll, 0);
    for (const int index : box.pieces) {
        Piece &piece = *m_pieces[size_t(index)];
        if (!piece.area.contains(local))
            continue;
        ensureLaidOut(piece);
        const QPointF inText = local - piece.origin;
        hit.piece = index;
        hit.cursor = cursorAt(index, point);
        forEachPieceLine(piece, [&](const QTextLine &line, int start, qreal y) {
            if (inText.y() < y + line.y() || inText.y() >= y + line.y() + line.height())
                return false;
            if (inText.x() < line.x() || inText.x() >= line.x() + line.naturalTextWidth())
                return true;
            const int on = start + line.xToCursor(inText.x(), QTextLine::CursorOnCharacter);
            for (const Piece::Link &link : piece.links)
                if (on >= link.start && on < link.end)
                    hit.link = link.address;
            return true;
        });
        return hit;
    }
    return hit;
}

int MarkdownMessageLayout::cursorAt(int pieceIndex, const QPointF &point)
{
    if (pieceIndex < 0 || size_t(pieceIndex) >= m_pieces.size())
        return 0;
    Piece &piece = *m_pieces[size_t(pieceIndex)];
    ensureLaidOut(piece);
    const Box &box = m_boxes[size_t(piece.box)];
    const QPointF inText = point - box.rect.topLeft() + QPointF(box.scroll, 0) - piece.origin;
    if (inText.y() < 0)
        return 0;
    // The line at the point's height, else the last one.
    std::optional<int> cursor;
    forEachPieceLine(piece, [&](const QTextLine &line, int start, qreal y) {
        cursor = start + line.xToCursor(inText.x());
        return inText.y() < y + line.y() + line.height();
    });
    return cursor.value_or(0);
}

int MarkdownMessageLayout::pieceCount() const
{
    return int(m_pieces.size());
}

QString MarkdownMessageLayout::pieceText(int piece) const
{
    if (piece < 0 || size_t(piece) >= m_pieces.size())
        return {};
    ensureParsed(*m_pieces[size_t(piece)]);
    return m_pieces[size_t(piece)]->text;
}

bool MarkdownMessageLayout::pieceSelectable(int piece) const
{
    return piece >= 0 && size_t(piece) < m_pieces.size() && m_pieces[size_t(piece)]->selectable;
}

void MarkdownMessageLayout::paintPiece(QPainter &painter, Piece &piece, const QPointF &origin,
                                       const Selection &selection, int index, const QRectF &visible)
{
    ensureLaidOut(piece);
    painter.setPen(piece.colour);
    QList<QTextLayout::FormatRange> selections;
    if (selection.piece == index && selection.to > selection.from) {
        QTextCharFormat format;
        format.setBackground(m_scheme.highlight);
        format.setForeground(m_scheme.highlightedText);
        selections.append(QTextLayout::FormatRange{selection.from, selection.to - selection.from, format});
    }
    // Only the lines within the visible band are drawn (a long message
    // mostly lies outside the window).
    const qreal top = visible.isValid() ? visible.top() : -std::numeric_limits<qreal>::infinity();
    const qreal bottom = visible.isValid() ? visible.bottom() : std::numeric_limits<qreal>::infinity();
    // A grown paragraph's kept lines, each layout drawn down to its last kept line.
    for (const Piece::Segment &segment : piece.kept) {
        const qreal from = std::max(top, origin.y() + segment.y);
        const qreal to = std::min(bottom, origin.y() + segment.bottom);
        if (to <= from)
            continue;
        const QList<QTextLayout::FormatRange> inSegment = formatsFrom(selections, segment.start);
        segment.layout->draw(&painter, origin + QPointF(0, segment.y), inSegment,
                             QRectF(origin.x(), from, 1, to - from));
    }
    const QPointF tailOrigin = origin + QPointF(0, piece.tailY);
    const QList<QTextLayout::FormatRange> inTail = formatsFrom(selections, piece.tailStart);
    if (visible.isValid())
        piece.layout->draw(&painter, tailOrigin, inTail, QRectF(origin.x(), top, 1, std::max<qreal>(1, bottom - top)));
    else
        piece.layout->draw(&painter, tailOrigin, inTail);
}

void MarkdownMessageLayout::paint(QPainter &painter, const QRectF &exposed, const Selection &selection)
{
    // What is drawn is laid out.
    if (m_width > 0)
        heightForWidth(m_width, exposed.top(), exposed.bottom());
    const auto ink = [this](double opacity) { return withOpacity(m_scheme.ink, opacity); };
    const bool user = m_scheme.user;
    for (Box &box : m_boxes) {
        if (!box.drawn || box.rect.isEmpty() || !box.rect.intersects(exposed))
            continue;
        switch (box.kind) {
        case ChatMessageBlock::Kind::Text: {
            const int index = box.pieces.front();
            paintPiece(painter, *m_pieces[size_t(index)], box.rect.topLeft(), selection, index, exposed);
            break;
        }
        case ChatMessageBlock::Kind::CodeBlock: {
            ensureTableColumns(box);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(box.rect.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
            painter.fillPath(shape, ink(user ? 0.10 : 0.04));
            // The text stays 12 px inside the corners: a clip by the
            // rectangle is enough (a clip by a path costs a mask as tall as the device).
            painter.save();
            painter.setClipRect(box.rect.adjusted(1, 1, -1, -1), Qt::IntersectClip);
            const int index = box.pieces.front();
            Piece &code = *m_pieces[size_t(index)];
            paintPiece(painter, code, box.rect.topLeft() + code.origin - QPointF(box.scroll, 0), selection, index);
            painter.restore();
            painter.strokePath(shape, QPen(ink(user ? 0.15 : 0.08), 1));
            painter.restore();
            break;
        }
        case ChatMessageBlock::Kind::Table: {
            ensureTableColumns(box);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setClipRect(
                QRectF(box.rect.topLeft(), QSizeF(std::min(box.contentWidth, box.rect.width()), box.rect.height())),
                Qt::IntersectClip);
            painter.translate(box.rect.topLeft() - QPointF(box.scroll, 0));
            // The rounded shape and border belong to the rows, so they scroll with them.
            QPainterPath shape;
            shape.addRoundedRect(QRectF(0.5, 0.5, box.contentWidth - 1, box.contentHeight - 1), kCornerRadius,
                                 kCornerRadius);
            for (const Box::Row &row : box.rows) {
                const QColor background = row.header ? ink(user ? 0.15 : 0.06)
                                                     : ink(row.tinted ? (user ? 0.05 : 0.02) : 0.0);
                if (background.alpha() > 0) {
                    QPainterPath band;
                    band.addRect(QRectF(0, row.y, box.contentWidth, row.height));
                    painter.fillPath(shape.intersected(band), background);
                }
                for (int c = 0; c < row.cells; ++c) {
                    const int index = row.firstPiece + c;
                    Piece &cell = *m_pieces[size_t(index)];
                    paintPiece(painter, cell, cell.origin, selection, index);
                }
            }
            painter.strokePath(shape, QPen(ink(user ? 0.2 : 0.1), 1));
            painter.restore();
            break;
        }
        }
    }
}
