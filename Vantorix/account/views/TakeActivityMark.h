#pragma once
// The try step's live sign of the take, left of its status line: the level
// meter's bars while the take records (the view model's input level, with its
// gain and smoothing, a step every 0.08 s), the writing dots while it is
// transcribed, nothing otherwise. Drawn with the floating bar's painters.

#include "floatingbar/LevelMeter.h"

#include <QElapsedTimer>
#include <QWidget>

class ContentViewModel;
class QTimer;

class TakeActivityMark : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Meter, Dots };
    static constexpr int kBars = 13;

    explicit TakeActivityMark(ContentViewModel &viewModel, QWidget *parent = nullptr);

    void setKind(Kind kind);
    Kind kind() const { return m_kind; }
    const LevelMeter &meter() const { return m_meter; }
    // One step of the meter from the view model's level (what the timer runs).
    void stepMeter();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ContentViewModel &m_vm;
    Kind m_kind = Kind::None;
    LevelMeter m_meter;
    QTimer *m_timer = nullptr;
    QElapsedTimer m_since;
};
