#pragma once
// One suggestion of the employee chat's empty state: the suggestion's symbol
// in the employee's accent, its title and an arrow, on a rounded card with a
// faint outline. A press is the button's click; the page sends the prompt.

#include "chatviews/EmployeeSuggestions.h"

#include <QAbstractButton>
#include <QColor>

class SuggestionCard : public QAbstractButton {
    Q_OBJECT
public:
    SuggestionCard(employeechat::Suggestion suggestion, QColor accent, QWidget *parent = nullptr);

    const employeechat::Suggestion &suggestion() const { return m_suggestion; }
    QColor accent() const { return m_accent; }
    void setAccent(const QColor &accent);
    QSize sizeHint() const override;
    // Its title whole: a grid does not squeeze it below its line.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont titleFont() const;

    employeechat::Suggestion m_suggestion;
    QColor m_accent;
    bool m_hovered = false;
};
