#pragma once
// The text of a chat message inside its bubble: the blocks of the message
// (paragraphs with inline markdown, pipe tables, fenced code) stacked 8
// points apart and painted by one widget (MarkdownMessageLayout). The user's
// own messages are drawn in white on their coloured bubble, the assistant's
// in the window's text colour. The text of a paragraph, a body cell or a code
// block can be selected with the mouse and copied; tables and code scroll
// sideways with the wheel; a link opens only through linkActivated (an
// http(s) address).

#include "chat/ChatMessageBlocks.h"
#include "chatviews/views/MarkdownMessageLayout.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class MarkdownContentView : public QWidget {
    Q_OBJECT
public:
    MarkdownContentView(const QString &content, bool isUserMessage, QWidget *parent = nullptr);
    ~MarkdownContentView() override;

    // New text for the same message (a reply that grows): the blocks that
    // stay as they were keep their layout (and a selection in them); the
    // rest are parsed and laid out anew.
    void setContent(const QString &content);

    const QList<ChatMessageBlock> &blocks() const { return m_blocks; }
    // Where each block is drawn at the current width, in block order; an
    // empty rectangle for a block that draws nothing (a table of one row).
    QList<QRectF> blockRects() const;
    // The text drawn for each piece (paragraph, cell, code) as laid out: what
    // a reader sees, never markup.
    QStringList drawnTexts() const;
    // The link under a point of the widget, if any.
    QString linkAt(const QPoint &point) const;
    QString selectedText() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void linkActivated(const QString &address);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MarkdownMessageLayout &layout() const;
    // Lays out the paragraphs meeting a band of the widget; a changed height
    // reaches the widget's layout.
    void layOutBand(qreal from, qreal to);
    void copySelection() const;

    bool m_user;
    QString m_content;
    QList<ChatMessageBlock> m_blocks;
    mutable std::unique_ptr<MarkdownMessageLayout> m_layout;
    // Lays out the paragraphs not laid out yet while the event loop is idle.
    mutable QTimer m_idleLayout;
    MarkdownMessageLayout::Selection m_selection;
    int m_anchor = -1;
    QString m_pressedLink;
    bool m_dragged = false;
};
