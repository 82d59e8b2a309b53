#pragma once
// The AI Employee page while the store has no employee: a two-person symbol,
// "Meet your next vantorix", a line of explanation and the "New agent"
// button in the accent blue, centred in the page. Without the new-employee
// form the button is disabled and says it is not available yet.

#include <QWidget>
#include <functional>

class QPushButton;

class EmployeeEmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSymbolSize = 36;

    // newAgent: opens the new-employee form; none: not available.
    explicit EmployeeEmptyState(std::function<void()> newAgent, QWidget *parent = nullptr);

    QPushButton *newAgentButton() const { return m_button; }

private:
    QPushButton *m_button = nullptr;
};
