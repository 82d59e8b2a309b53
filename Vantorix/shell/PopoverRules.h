#pragma once
// The popover's and the status menu's small decisions, as pure functions.

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace popoverrules {

// The last take's text for the popover's card, trimmed; nothing for empty or error texts.
std::optional<QString> lastDictationText(const QString &transcriptionText);

// The badge dot's diameter for a status icon of that height.
double badgeDotDiameter(double iconHeight);

// Languages list: the chosen codes, then the user's own, then the rest sorted by name.
QList<QPair<QString, QString>> orderedLanguages(const QStringList &selection, const QStringList &userLanguages);
// Ticks or unticks a code; at most `limit` codes (6 in the popover, 6 in the menu).
QStringList toggleLanguage(const QStringList &selection, const QString &code, int limit = 6);
// Options whose label contains the search text (case-insensitive); all when it is empty.
QList<QPair<QString, QString>> filteredOptions(const QList<QPair<QString, QString>> &options, const QString &search);
// The list's height: 31 points per option, at most 240.
int pickerListHeight(int optionCount);
// Whether that key, pressed in a menu row's list, chooses its current row
// as a click does (Return, Enter, Space).
bool choosesListRow(int key);

// The popover's model slider: three tiers of transcription model, in stop order.
struct Tier {
    QString label; // "Fast", "Balanced", "Smart"
    QString code; // the model's code
    QString name; // the model's display name
};
const QList<Tier> &tiers();
// The stop of the selection; the second stop when the selection is none.
int tierIndex(const QStringList &codes, const QString &selection);
// The knob's position (0…1) while dragging with the pointer at x over a track
// of that width (17 points of margin each side), drawn towards the nearest of
// `count` evenly spaced stops.
double tierDragPosition(double x, double trackWidth, int count);
// The stop a released drag selects (halves go to the later stop).
int tierReleaseIndex(double position, int count);

// The common dictation languages the status menu offers after the user's own.
const QStringList &commonDictationLanguages();
// Status menu language candidates: the chosen, the user's own, then the common ones.
QStringList menuLanguageCandidates(const QStringList &selection, const QStringList &userLanguages);

// Where a popup list opens beside its anchor (global coordinates): right of
// it, top edges level; left of it where the right side has no room; always
// inside the screen that holds the anchor.
QPoint popupPosition(const QRect &anchor, const QSize &popup, const QRect &screen);

} // namespace popoverrules
