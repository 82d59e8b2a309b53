#pragma once
// The reader bar's play control: a ring that fills as the reading advances,
// around a play or pause button, or a turning arc while the voice starts.
// It turns only while it waits for the voice (nothing ticks at rest).

#include <QAbstractButton>
#include <QTimer>

class ReaderPlayControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReaderPlayControl(QWidget *parent = nullptr);

    // progress 0…1; paused: the play glyph shows; starting: the spinner.
    void show(double progress, bool reading, bool paused, bool starting);
    bool isStarting() const { return m_starting; }
    double progress() const { return m_progress; }

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
    bool m_reading = false;
    bool m_paused = false;
    bool m_starting = false;
    int m_turn = 0;
    QTimer m_spin;
};
