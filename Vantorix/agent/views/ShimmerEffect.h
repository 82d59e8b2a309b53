#pragma once
// A soft highlight that sweeps across a widget's own pixels (the glyphs of a
// label) while work is in progress: a band 0.55 of the width, clear through
// white at 85 % and back, added onto the content once every 1.1 s from left
// to right. It runs only while it is active and its widget is shown, so a
// hidden overlay costs no frames.

#include <QGraphicsEffect>

class QVariantAnimation;

class ShimmerEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1100;

    // Becomes the widget's effect (the widget owns it).
    explicit ShimmerEffect(QWidget *target);

    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Whether the band is moving now.
    bool isRunning() const;
    double phase() const { return m_phase; }

protected:
    void draw(QPainter *painter) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_target;
    QVariantAnimation *m_sweep;
    bool m_active = false;
    double m_phase = 0;
};
