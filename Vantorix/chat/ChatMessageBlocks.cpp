#include "chat/ChatMessageBlocks.h"

namespace chatblocks {

namespace {

bool isHorizontalSpace(QChar c)
{
    return c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) && c != QChar(0x2029)
        && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85) && c.isSpace();
}

QString trimHorizontal(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalSpace(s.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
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
    QList<ChatMessageBlock> blocks;
    QStringList textLines;
    QList<QStringList> tableRows;
    QStringList codeLines;
    bool inCode = false;
    const auto flushTable = [&] {
        if (!tableRows.isEmpty())
            blocks.append(ChatMessageBlock{ChatMessageBlock::Kind::Table, QString(), tableRows});
        tableRows.clear();
    };
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("```"))) {
            if (inCode) {
                blocks.append(
                    ChatMessageBlock{ChatMessageBlock::Kind::CodeBlock, codeLines.join(QLatin1Char('\n')), {}});
                codeLines.clear();
            } else {
                if (!textLines.isEmpty())
                    blocks.append(textBlock(textLines.join(QLatin1Char('\n'))));
                textLines.clear();
                flushTable();
            }
            inCode = !inCode;
            continue;
        }
        if (inCode) {
            codeLines.append(line);
            continue;
        }
        const QString trimmed = trimHorizontal(line);
        if (trimmed.startsWith(QLatin1Char('|')) && trimmed.endsWith(QLatin1Char('|'))) {
            if (!textLines.isEmpty())
                blocks.append(textBlock(textLines.join(QLatin1Char('\n'))));
            textLines.clear();
            const QString inner = trimmed.size() >= 2 ? trimmed.mid(1, trimmed.size() - 2) : QString();
            QStringList cells;
            for (const QString &piece : inner.split(QLatin1Char('|')))
                cells.append(trimHorizontal(piece));
            tableRows.append(cells);
            continue;
        }
        flushTable();
        textLines.append(line);
    }
    if (inCode && !codeLines.isEmpty())
        blocks.append(ChatMessageBlock{ChatMessageBlock::Kind::CodeBlock, codeLines.join(QLatin1Char('\n')), {}});
    flushTable();
    if (!textLines.isEmpty()) {
        const QString last = textLines.join(QLatin1Char('\n')).trimmed();
        if (!last.isEmpty())
            blocks.append(textBlock(last));
    }
    return blocks;
}

} // namespace chatblocks
