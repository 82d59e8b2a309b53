#include "chat/ChatMessageBlocks.h"

namespace chatblocks {

namespace {

bool isHorizontalSpace(QChar c)
{
    return c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029)
        && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85) && c.isSpace();
}

QStringView trimHorizontal(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalSpace(s.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(s.at(end - 1)))
        --end;
    return s.sliced(begin, end - begin);
}

ChatMessageBlock textBlock(const QString &text)
{
    return ChatMessageBlock{ChatMessageBlock::Kind::Text, text, {}};
}

} // namespace

bool isSeparatorRow(const QStringList &cells)
{
    for (const QString &cell : cells)
        for (const QChar c : cell)
            if (c != QLatin1Char('-') && c != QLatin1Char(':') && c != QLatin1Char(' '))
                return false;
    return true;
}

QList<ChatMessageBlock> parseBlocks(const QString &content)
{
    // Consecutive text lines and the lines of one code block are each one
    // stretch of the content, taken out whole when the stretch ends.
    struct Stretch {
        qsizetype start = -1; // -1: no line yet
        qsizetype end = 0;
        void add(qsizetype lineStart, qsizetype lineEnd)
        {
            if (start < 0)
                start = lineStart;
            end = lineEnd;
        }
    };
    QList<ChatMessageBlock> blocks;
    Stretch text;
    Stretch code;
    QList<QStringList> tableRows;
    bool inCode = false;
    const auto take = [&content](Stretch &stretch) {
        const QString taken = stretch.start < 0 ? QString()
                                                : content.sliced(stretch.start, stretch.end - stretch.start);
        stretch = Stretch{};
        return taken;
    };
    const auto flushText = [&] {
        if (text.start >= 0)
            blocks.append(textBlock(take(text)));
    };
    const auto flushTable = [&] {
        if (!tableRows.isEmpty())
            blocks.append(ChatMessageBlock{ChatMessageBlock::Kind::Table, QString(), tableRows});
        tableRows.clear();
    };
    const QStringView all(content);
    for (qsizetype start = 0;;) {
        const qsizetype newline = content.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = newline < 0 ? content.size() : newline;
        const QStringView line = all.sliced(start, end - start);
        if (line.startsWith(QLatin1String("```"))) {
            if (inCode) {
                blocks.append(ChatMessageBlock{ChatMessageBlock::Kind::CodeBlock, take(code), {}});
            } else {
                flushText();
                flushTable();
            }
            inCode = !inCode;
        } else if (inCode) {
            code.add(start, end);
        } else if (const QStringView trimmed = trimHorizontal(line);
                   trimmed.startsWith(QLatin1Char('|')) && trimmed.endsWith(QLatin1Char('|'))) {
            flushText();
            const QStringView inner = trimmed.size() >= 2 ? trimmed.sliced(1, trimmed.size() - 2) : QStringView();
            QStringList cells;
            for (qsizetype from = 0;;) {
                const qsizetype bar = inner.indexOf(QLatin1Char('|'), from);
                cells.append(trimHorizontal(inner.sliced(from, (bar < 0 ? inner.size() : bar) - from)).toString());
                if (bar < 0)
                    break;
                from = bar + 1;
            }
            tableRows.append(cells);
        } else {
            flushTable();
            text.add(start, end);
        }
        if (newline < 0)
            break;
        start = newline + 1;
    }
    if (inCode && code.start >= 0)
        blocks.append(ChatMessageBlock{ChatMessageBlock::Kind::CodeBlock, take(code), {}});
    flushTable();
    if (text.start >= 0) {
        const QString last = take(text).trimmed();
        if (!last.isEmpty())
            blocks.append(textBlock(last));
    }
    return blocks;
}

} // namespace chatblocks
