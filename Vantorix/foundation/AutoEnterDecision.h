#pragma once
// The verdict of Auto Enter for one inserted text.

#include "foundation/AutoEnterWordLimit.h"

struct AutoEnterDecision {
    enum class Kind {
        NotEnabled, // Auto Enter does not apply to this target
        Submit, // press Return
        HeldByWordLimit, // applies, but the text breaks the target's word limit
        // The insertion code's names for the same verdicts.
        Off = NotEnabled,
        Send = Submit,
        OutsideLimit = HeldByWordLimit,
    };

    Kind kind = Kind::NotEnabled;
    qint64 wordCount = 0; // HeldByWordLimit only
    AutoEnterWordLimit limit; // HeldByWordLimit only

    static AutoEnterDecision notEnabled() { return {}; }
    static AutoEnterDecision submit() { return {Kind::Submit, 0, {}}; }
    static AutoEnterDecision heldByWordLimit(qint64 count, AutoEnterWordLimit limit)
    {
        return {Kind::HeldByWordLimit, count, limit};
    }

    friend bool operator==(const AutoEnterDecision &, const AutoEnterDecision &) = default;
};
