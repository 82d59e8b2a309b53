#pragma once
// A message's bubble: its content padded on a rounded rectangle. The desktop
// window's bubbles pad 16 points at the sides and 12 at top and bottom on a
// radius of 18, filled with the accent for the user's own messages and with
// the window's control colour (60 % opaque) for everyone else's; the floating
// chat's (CompactMessageBubble) pad 12 and 8 on a radius of 14, and a user's
// bubble runs from the accent at its top-left corner to `fillEnd` at its
// bottom-right one.

#include <QColor>
#include <QMargins>
#include <QWidget>

class ChatBubble : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor fill;
        // Valid: the fill is a gradient from `fill` (top left) to it (bottom right).
        QColor fillEnd;
        double radius = 18;
        QMargins padding{16, 12, 16, 12};
    };
    ChatBubble(QWidget *content, QColor fill, QWidget *parent = nullptr);
    ChatBubble(QWidget *content, Look look, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    QColor fill() const { return m_look.fill; }
    const Look &look() const { return m_look; }
    // As wide as the content's text wants (a plain text's longest line),
    // as high as that width makes it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    Look m_look;
};
