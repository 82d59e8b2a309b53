#pragma once
// Outcomes of an account deletion that the account section explains itself.

#include <exception>

class AccountDeleteError : public std::exception {
public:
    enum class Case { notAvailable, paidPlan };
    explicit AccountDeleteError(Case c) : m_case(c) {}
    Case errorCase() const { return m_case; }
    const char *what() const noexcept override
    {
        return m_case == Case::paidPlan ? "AccountDeleteError.paidPlan" : "AccountDeleteError.notAvailable";
    }

private:
    Case m_case;
};
