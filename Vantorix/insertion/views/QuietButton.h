#pragma once
// The small capsule buttons of the Auto Enter views: filled (primary text on a
// faint capsule, darker while pressed, 9 points of padding) or quiet
// (secondary text on a clear capsule, 4 points); 11-point medium text, 22 points tall.

#include <QPushButton>

class QuietButton : public QPushButton {
    Q_OBJECT
public:
    QuietButton(const QString &text, bool filled, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool m_filled;
};
