#pragma once
// The texts the playbooks page and its rows derive from a playbook: the
// activity caption ("Created today", "Edited Tue", "Edited 5 Mar"), the
// example counts, the trigger phrases' tooltip and the description line.

#include "api/PlaybookRecords.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace playbookcaptions {

// An internet date-time ("2026-03-05T09:30:00Z", with or without a fraction
// of a second, "Z" or an offset); anything else is no date.
std::optional<QDateTime> parseDate(const QString &text);

// "Created …" when the playbook was last changed within a second of its
// making, else "Edited …"; none when its update time does not parse. Days are
// counted in `zone`, names come from `locale`.
std::optional<QString> activityCaption(const VantorixPlaybook &playbook, const QDateTime &now, const QTimeZone &zone,
                                       const QLocale &locale);

// "No examples yet", "1 example", "1,234 examples".
QString examplesSummary(qint64 count, const QLocale &locale);

// A row's count column: example_count when given, else the examples' number,
// else empty.
QString rowCountText(const VantorixPlaybook &playbook, const QLocale &locale);

// The opened playbook's subtitle: the summary of `exampleCount`, then the caption.
QString openedSubtitle(qint64 exampleCount, const std::optional<QString> &caption, const QLocale &locale);

// "Trigger phrases: a, b", or empty when it has none.
QString triggerTooltip(const VantorixPlaybook &playbook);

// The description trimmed; none when that leaves nothing.
std::optional<QString> descriptionLine(const VantorixPlaybook &playbook);

} // namespace playbookcaptions
