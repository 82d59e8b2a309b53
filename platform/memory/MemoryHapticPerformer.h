#pragma once
// Records the patterns asked for.
#include "platform/HapticPerformer.h"

#include <QList>

class MemoryHapticPerformer : public HapticPerformer {
public:
    void perform(Pattern pattern) override { performed.append(pattern); }
    QList<Pattern> performed;
};
