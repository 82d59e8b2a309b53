#pragma once
// The empty chat page's emblem: a round of the accent fading to light cyan,
// with the conversation symbol over it filled the same way.

#include <QWidget>

class ChatEmblem : public QWidget {
public:
    explicit ChatEmblem(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};
