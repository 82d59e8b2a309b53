#pragma once
// One value carried to its target on a damped spring, given by its response
// (the undamped period, in seconds) and damping fraction: 0.3 s and 0.7 give
// the panels' quick, slightly overshooting movement. The caller advances it
// by the time that passed; a value close enough to its target at rest snaps
// onto it and reports itself settled.

class SpringMotion {
public:
    explicit SpringMotion(double value = 0, double response = 0.3, double dampingFraction = 0.7);

    double value() const { return m_value; }
    double target() const { return m_target; }
    double velocity() const { return m_velocity; }
    bool isSettled() const { return m_value == m_target && m_velocity == 0; }

    // Moves the target; the value keeps its place and speed.
    void setTarget(double target) { m_target = target; }
    // Puts the value at rest where it stands, target included.
    void jumpTo(double value);
    // Advances by `seconds` (negative or non-finite: nothing).
    void advance(double seconds);

private:
    double m_value;
    double m_target;
    double m_velocity = 0;
    double m_stiffness;
    double m_damping;
};
