#pragma once
// A message's bubble: its content 16 points in from the sides and 12 from top
// and bottom, on a rounded rectangle of radius 18, filled with the accent for
// the user's own messages and with the window's control colour (60 % opaque)
// for everyone else's.

#include <QColor>
#include <QWidget>

class ChatBubble : public QWidget {
    Q_OBJECT
public:
    ChatBubble(QWidget *content, QColor fill, QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }
    QColor fill() const { return m_fill; }
    // As wide as the content's text wants (a plain text's longest line),
    // as high as that width makes it.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    QColor m_fill;
};
