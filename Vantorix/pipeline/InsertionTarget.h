#pragma once
// Where a routed dictation is inserted: the text-insertion subsystem's target.

#include <QString>
#include <QStringList>

class InsertionTarget {
public:
    virtual ~InsertionTarget() = default;
    virtual void paste(const QString &text) = 0;
    // A text input of any application has the keyboard focus.
    virtual bool isTextInputFocused() const = 0;
};
