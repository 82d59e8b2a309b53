#pragma once
// Where a routed dictation is inserted. The text-insertion subsystem installs
// the real target; until then the memory target keeps what it was given.

#include <QString>
#include <QStringList>

class InsertionTarget {
public:
    virtual ~InsertionTarget() = default;
    virtual void paste(const QString &text) = 0;
    // A text input of any application has the keyboard focus.
    virtual bool isTextInputFocused() const = 0;
};

class MemoryInsertionTarget : public InsertionTarget {
public:
    void paste(const QString &text) override { pasted << text; }
    bool isTextInputFocused() const override { return textInputFocused; }

    QStringList pasted;
    bool textInputFocused = false;
};
