#pragma once
// The reader bar: a dark pill on top of every window that never takes the
// focus, centred at the top (or bottom) of the screen, kept clear of the
// program's other floating windows (the floating bar at the bottom edge).
// From left to right: the play control (a ring filling with the reading's
// progress around play/pause, a spinner while the voice starts), then the
// center's message (the notice or status, whole, on up to two lines in a
// wider pill) or the voice and speed buttons (a click steps the speed up, a
// Shift+click down), and the close button.

#include <QWidget>

class QLabel;
class QToolButton;
class ReaderPlayControl;
class ScreenReaderCenter;

class ScreenReaderBarPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;
    static constexpr int kExpandedWidth = 460;
    static constexpr int kHeight = 40;
    static constexpr int kGapTop = 6;
    static constexpr int kGapBottom = 10;

    explicit ScreenReaderBarPanel(ScreenReaderCenter &center, QWidget *parent = nullptr);

    // What the bar shows as its message now (for tests and the log).
    QString line() const;
    bool expanded() const { return m_expanded; }
    // The voice button's label: the person's name of a voice's title ("Ava"
    // of "Ava · English (US)").
    static QString voiceName(const QString &title);

    // Where the bar goes in `area` (y down) clear of `avoid`, at the top or
    // the bottom.
    static QRect placeIn(const QRect &area, const QList<QRect> &avoid, bool atTop, int width);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void place();
    void speedClicked();
    void showVoices();

    ScreenReaderCenter &m_center;
    ReaderPlayControl *m_play = nullptr;
    QLabel *m_line = nullptr;
    QToolButton *m_speed = nullptr;
    QToolButton *m_voice = nullptr;
    QWidget *m_gap = nullptr; // the flexible space after the voice button
    QToolButton *m_close = nullptr;
    bool m_expanded = false;
};
