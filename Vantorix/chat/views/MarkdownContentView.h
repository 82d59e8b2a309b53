#pragma once
// The text of a chat message inside its bubble: one widget per block of the
// message (paragraphs with inline markdown, pipe tables, fenced code), 8
// points apart. The user's own messages are drawn in white on their coloured
// bubble, the assistant's in the window's text colour. Text can be selected;
// a link opens only through linkActivated (an http(s) address).

#include "chat/ChatMessageBlocks.h"
#include "chat/InlineMarkdown.h"

#include <QColor>
#include <QWidget>

class QLabel;

namespace chatmarkdown {

// Rich text made here from the runs, every character of the message escaped:
// spaces and line breaks kept, links underlined in the given colour (none:
// the palette's link colour).
QString runsToHtml(const QList<InlineRun> &runs, const QColor &linkColour = QColor());
// The same for text shown verbatim.
QString verbatimHtml(const QString &text);
// A paragraph or table cell as the label shows it: its inline markdown, else verbatim.
QString blockHtml(const QString &text, const QColor &linkColour = QColor());

} // namespace chatmarkdown

class MarkdownContentView : public QWidget {
    Q_OBJECT
public:
    MarkdownContentView(const QString &content, bool isUserMessage, QWidget *parent = nullptr);

    const QList<ChatMessageBlock> &blocks() const { return m_blocks; }
    // The widget of each block, in order (none for a one-row table).
    const QList<QWidget *> &blockWidgets() const { return m_blockWidgets; }

Q_SIGNALS:
    void linkActivated(const QString &address);

private:
    QWidget *textBlock(const QString &text);
    QWidget *tableBlock(const QList<QStringList> &rows);
    QWidget *codeBlock(const QString &code);
    QLabel *selectableLabel(const QString &html, double points, QColor color);
    QColor ink(double opacity = 1.0) const;

    bool m_user;
    QList<ChatMessageBlock> m_blocks;
    QList<QWidget *> m_blockWidgets;
};
