#pragma once
// A chat message's text cut into the blocks its bubble stacks: paragraphs of
// ordinary lines, pipe tables and fenced code. One pass over the lines; a
// malformed structure never fails (an unclosed fence makes the rest code, a
// ragged table keeps its rows as they are).

#include <QList>
#include <QString>
#include <QStringList>

struct ChatMessageBlock {
    enum class Kind { Text, Table, CodeBlock };
    Kind kind = Kind::Text;
    QString text; // Text and CodeBlock
    QList<QStringList> rows; // Table: each row's trimmed cells

    bool operator==(const ChatMessageBlock &) const = default;
};

namespace chatblocks {

QList<ChatMessageBlock> parseBlocks(const QString &content);

// A table's second row is its separator when every cell is made only of
// "-", ":" and " " (an empty cell too).
bool isSeparatorRow(const QStringList &cells);

} // namespace chatblocks
