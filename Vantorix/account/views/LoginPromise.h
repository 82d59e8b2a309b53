#pragma once
// Two lines under the product name: "Save", a "30 mins" pill and "per day.",
// then "Just by talking."; read as one element.

#include <QWidget>

class LoginPromise : public QWidget {
    Q_OBJECT
public:
    explicit LoginPromise(double size, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_size;
};
