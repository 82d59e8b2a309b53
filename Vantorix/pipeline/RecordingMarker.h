#pragma once
// The text switch of the active recording mode that a model may write into a
// chat answer ("__RECORDING_MODE_ACTIVATE__:" and its colon-separated fields
// to the end of that line) is for the program, never for the user: the
// answer is pasted, copied, shown and kept in the conversation without it.

#include <QString>

namespace recordingmarker {

inline constexpr const char *kMarker = "__RECORDING_MODE_ACTIVATE__:";

// The answer without each marker and the rest of its line; spaces left at
// the line's end go too, and a line that held only the marker goes whole.
QString withoutMarker(const QString &answer);

} // namespace recordingmarker
