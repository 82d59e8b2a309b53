#pragma once
// Deciding whether an insertion arrived, from readings of the field.

#include "insertion/PasteTarget.h"

#include <QString>
#include <optional>

namespace verification {

struct Receipt {
    QString before;
    std::optional<QString> value;
    std::optional<qint64> requiredCaret;
    QString words;
    qint64 occurrencesBefore = 0;
};

struct Outcome {
    enum class Kind { Confirmed, Unchanged, Inconclusive };
    Kind kind = Kind::Inconclusive;
    QString value; // Confirmed only
};

// No-break spaces to spaces, CR LF to LF, NFC.
QString lightNormalized(const QString &text);
// lightNormalized, curly quotes to straight ones, white-space runs to one space, trimmed.
QString normalizedForComparison(const QString &text);
// Non-overlapping, case-sensitive matches; 0 for an empty needle.
qint64 occurrences(const QString &needle, const QString &text);

// The receipt of an insertion about to be made, from the field's state before.
std::optional<Receipt> makeReceipt(const QString &text, const ElementState &before, const PasteTarget &target);
// Whether a reading of the field shows the insertion.
bool isConfirmed(const ElementState &now, const Receipt &receipt, const PasteTarget &target);

} // namespace verification
