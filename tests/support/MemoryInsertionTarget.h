#pragma once
// An insertion target that keeps what it was given.

#include "pipeline/InsertionTarget.h"

#include <QStringList>

class MemoryInsertionTarget : public InsertionTarget {
public:
    void paste(const QString &text) override { pasted << text; }
    bool isTextInputFocused() const override { return textInputFocused; }

    QStringList pasted;
    bool textInputFocused = false;
};
