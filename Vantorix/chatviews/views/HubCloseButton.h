#pragma once
// The chat hub's own close control: a red circle 12 across with a faint dark
// ring, no bezel, the tooltip "Close".

#include <QAbstractButton>

class HubCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HubCloseButton(QWidget *parent = nullptr);

    static QColor fill();
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
