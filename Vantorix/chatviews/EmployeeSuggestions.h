#pragma once
// What the employee chat offers while a thread is empty: four suggestions
// chosen by the employee's role, each a symbol, a title and the prompt a
// press sends.

#include <QList>
#include <QString>

namespace employeechat {

struct Suggestion {
    QString symbol;
    QString title;
    QString prompt;
    bool operator==(const Suggestion &) const = default;
};

// The role lower-cased, looked at in this order: "sales", "engineer",
// "writer"; any other role (the empty one too) gets the general list.
const QList<Suggestion> &suggestionsForRole(const QString &role);

} // namespace employeechat
