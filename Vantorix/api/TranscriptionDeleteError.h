#pragma once
// The service does not offer deletion of this history item.

#include <exception>

class TranscriptionDeleteError : public std::exception {
public:
    enum class Case { notAvailable };
    explicit TranscriptionDeleteError(Case c = Case::notAvailable) : m_case(c) {}
    Case errorCase() const { return m_case; }
    const char *what() const noexcept override { return "TranscriptionDeleteError.notAvailable"; }

private:
    Case m_case;
};
