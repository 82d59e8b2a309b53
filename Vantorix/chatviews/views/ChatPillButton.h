#pragma once
// A button of the chat page drawn as its own rounded shape: an optional
// leading symbol, an optional text, an optional trailing symbol (at the far
// end when it stands apart), over a fill with an outline. The header's model
// picker and agent switch, the empty page's chips and the round send button
// are made of it. The text is plain text, cut with "…" when the button is
// narrower than it.

#include <QColor>
#include <QFont>
#include <QPushButton>

class ChatPillButton : public QPushButton {
public:
    struct Look {
        QString leading; // a symbol name, or none
        double leadingSize = 12; // points
        double leadingFrame = 0; // the width the leading symbol takes (at least its size)
        QColor leadingColour; // none: the text's colour
        QString text;
        double textSize = 13; // points
        QFont::Weight weight = QFont::Medium;
        QColor textColour;
        QString trailing; // a symbol name, or none
        double trailingSize = 10; // points
        QColor trailingColour; // none: the text's colour
        bool trailingAtEnd = false;
        double spacing = 6;
        double padX = 12, padY = 6;
        double radius = 8;
        QColor fill;
        QColor outline;
        double outlineWidth = 0;
    };

    explicit ChatPillButton(QWidget *parent = nullptr) : QPushButton(parent) {}
    void setLook(const Look &look);
    const Look &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QFont textFont() const;
    double leadingWidth() const;

    Look m_look;
};
