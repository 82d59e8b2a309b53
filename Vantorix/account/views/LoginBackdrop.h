#pragma once
// The page colour with the "SidebarBackground" image laid over it, scaled to
// fill and blurred; the page colour alone when the image is missing.

#include <QWidget>

class LoginBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit LoginBackdrop(double blur, QWidget *parent = nullptr);
    static void paintBackdrop(QPainter &p, const QRect &rect, double blur);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_blur;
};
