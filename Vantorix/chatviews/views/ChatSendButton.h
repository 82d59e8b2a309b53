#pragma once
// The chat page's round send button: a white arrow on a 36-point round of
// the accent. With nothing to send (only white space) the round is filled at
// 30 % and drawn at nine tenths of its size; with text it is full, at full
// size, and casts a soft accent shadow 2 below it. The size changes on a
// spring (0.3 s, damping 0.7) when the typed text becomes empty or stops
// being empty, at once otherwise. The shadow is drawn inside the button's
// own rect: the round sits in from its edges by the shadow's room.

#include "chatviews/ChatPageMotion.h"

#include <QMargins>
#include <QPushButton>

class QAbstractAnimation;

class ChatSendButton : public QPushButton {
public:
    static constexpr int kDiameter = 36;
    // Around the round: the shadow's blur (4) on either side, its blur less
    // its drop above, its blur and drop below.
    static constexpr QMargins kShadowRoom{4, 2, 4, 6};

    explicit ChatSendButton(QWidget *parent = nullptr);

    // The composer's text as typed: the look, the size and whether it springs.
    void setComposerText(const QString &text);

    double scale() const { return m_scale.value; }
    double targetScale() const { return m_target; }
    bool isSpringing() const;
    // The round at full size, inside the shadow's room.
    QRectF round() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &pos) const override;

private:
    bool advanceScale(double seconds);

    QString m_text;
    chatpagemotion::SpringState m_scale;
    double m_target;
    QAbstractAnimation *m_spring;
};
