#pragma once
// What the floating chat needs of the employee chat store: the selected
// employee and marking an employee's chat read. The local selection keeps the
// choice for the run; with no employee list, marking read changes nothing.

#include <QString>
#include <optional>

class EmployeeChatSelection {
public:
    virtual ~EmployeeChatSelection() = default;
    virtual std::optional<QString> selectedEmployeeId() const = 0;
    virtual void setSelectedEmployeeId(const QString &id) = 0;
    virtual void markRead(const QString &id) = 0;
};

class LocalEmployeeChatSelection : public EmployeeChatSelection {
public:
    std::optional<QString> selectedEmployeeId() const override { return m_selected; }
    void setSelectedEmployeeId(const QString &id) override { m_selected = id; }
    void markRead(const QString &id) override { lastMarkedRead = id; }

    std::optional<QString> lastMarkedRead;

private:
    std::optional<QString> m_selected;
};
