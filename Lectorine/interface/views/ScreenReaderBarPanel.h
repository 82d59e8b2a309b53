#pragma once
// The reader bar: a flat panel on top of every window that never takes the
// focus, centred at the top (or bottom) of the screen the source window is
// on. It paints the center's state — the notice or status, else the word
// being spoken — and offers pause, stop, the speed (a click steps up, a
// Shift+click down, both wrapping) and the voice list.

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class ScreenReaderCenter;

class ScreenReaderBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 40;
    static constexpr int kGap = 6;

    explicit ScreenReaderBarPanel(ScreenReaderCenter &center, QWidget *parent = nullptr);

    // What the bar shows in its line now (for tests and the log).
    QString line() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void refresh();
    void place();
    void speedClicked();
    void showVoices();

    ScreenReaderCenter &m_center;
    QLabel *m_line = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_stop = nullptr;
    QToolButton *m_speed = nullptr;
    QToolButton *m_voice = nullptr;
};
