#pragma once
// A ring drawn around the control that holds the keyboard focus inside a
// host widget, shown only while the focus came from the keyboard (Tab, Shift+Tab,
// a shortcut), so that flat and self-painted controls show where Tab went.

#include <QPointer>
#include <QWidget>

class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget *host);
    // The control the ring is drawn around now; null when hidden.
    QWidget *target() const { return isVisible() ? m_target.data() : nullptr; }
    static constexpr int kWidth = 2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow(QWidget *now);
    void place();

    QPointer<QWidget> m_target;
    bool m_tabbed = false; // a Tab reached a control of the host
};
