#pragma once
// The bars of the level meters: heights that follow the microphone level with
// the view model's gain and smoothing, a little jitter per bar and step.
// The jitter comes from a seeded generator, so a run can be repeated.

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
    // Bar i's height; a bar without a stored height is flat.
    double height(int i) const;
    const QList<double> &heights() const { return m_heights; }
    int count() const { return m_count; }
    double floor() const { return m_kind == Kind::Bar ? 2.5 : 2.0; }

    // The demonstration's synthetic level at t seconds since 2001-01-01 UTC.
    static double simulatedLevel(double t);

private:
    Kind m_kind;
    int m_count = 0;
    QList<double> m_heights;
    std::mt19937 m_random;
};
