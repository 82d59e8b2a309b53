#pragma once
// The card surface behind settings sections and cards: a rounded rectangle
// (radius 16) of the control background at 0.6, stroked 0.5 wide in sky at
// 0.15, with 16 points of padding round its body.

#include <QWidget>

class QVBoxLayout;

class SettingsCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsCard(QWidget *parent = nullptr);
    QVBoxLayout *body() const { return m_body; }

    static void paintSurface(QPainter &painter, const QRectF &rect, const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_body;
};
