#pragma once
// The bars of the level meters: heights that follow the microphone level with
// the view model's gain and smoothing, a little jitter per bar and step.
// The jitter comes from a seeded generator, so a run can be repeated.
// On screen a bar eases from the height it shows at a step to the step's new
// height over 0.08 s (ease-in-out), the time until the next step.

#include <QList>
#include <random>

class LevelMeter {
public:
    enum class Kind {
        Bar, // 2.5 pt floor, 11.5 pt span, centre (count − 1) / 2
        ActiveMode, // 2 pt floor, 12 pt span, centre 6, 0.125 fall-off per bar
    };
    explicit LevelMeter(Kind kind = Kind::Bar, unsigned seed = 1);

    // On screen: every bar flat again.
    void appear(int count);
    void step(double level, double gain, double damping);
    // A step at `atMs` (monotonic milliseconds): the bars start easing from
    // the heights they show then.
    void step(double level, double gain, double damping, qint64 atMs);
    // Bar i's height; a bar without a stored height is flat.
    double height(int i) const;
    const QList<double> &heights() const { return m_heights; }
    // Bar i's height on screen at `atMs`, on its way to height(i).
    double shownHeight(int i, qint64 atMs) const;
    // Until when the bars are still moving towards their heights.
    qint64 easedUntilMs() const { return m_stepAtMs + kEaseMs; }
    static constexpr qint64 kEaseMs = 80;
    int count() const { return m_count; }
    double floor() const { return m_kind == Kind::Bar ? 2.5 : 2.0; }

    // The demonstration's synthetic level at t seconds since 2001-01-01 UTC.
    static double simulatedLevel(double t);

private:
    Kind m_kind;
    int m_count = 0;
    QList<double> m_heights;
    QList<double> m_from; // the heights shown when the last step came
    qint64 m_stepAtMs = -kEaseMs; // with no step yet the bars show their heights
    std::mt19937 m_random;
};
