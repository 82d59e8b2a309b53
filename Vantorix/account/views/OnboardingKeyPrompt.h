#pragma once
// The try step's key picture: the dictation shortcut as large keycaps that
// go down and up together every two seconds, or stay down and glow while a
// take records. Driven by the wall clock unless a phase is fixed (tests).

#include <QStringList>
#include <QWidget>
#include <optional>

class OnboardingKeyPrompt : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingKeyPrompt(QWidget *parent = nullptr);

    void setKeys(const QStringList &keys);
    void setHeld(bool held);
    void setReduceMotion(bool reduce);
    // A fixed phase (0 … 2) instead of the clock; none: the clock.
    void setFixedPhase(std::optional<double> phase);
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void syncTimer();
    QStringList m_keys;
    bool m_held = false;
    bool m_reduce = false;
    std::optional<double> m_phase;
    int m_timer = 0;
};
