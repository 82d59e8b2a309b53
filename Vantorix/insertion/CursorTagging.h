#pragma once
// File names in a dictated text for the code editor "Cursor": each becomes an
// "@" reference typed with real keys ("@", the name, Tab to confirm the
// editor's pick), while the plain text between them is pasted. The run is a
// fixed schedule of steps made when it starts.

#include <QList>
#include <QString>

#include <optional>

namespace cursortagging {

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const Match &) const = default;
};

struct Segment {
    QString text;
    bool isFileTag = false;
    bool operator==(const Segment &) const = default;
};

struct Detection {
    QList<Match> kept;
    int skipped = 0; // matches that are framework names (react.js …)
};

// The editor is in front: its name contains "cursor" in any letter case.
bool isEditor(const std::optional<QString> &appName);
// The file-name matches of a text, without framework names.
Detection detect(const QString &text);
// The text split at the kept matches, in order; empty plain pieces are left out.
QList<Segment> segments(const QString &text, const QList<Match> &matches);

struct Step {
    enum class Kind { AtSign, FileName, Tab, Paste, Finish, Return };
    qint64 atMs = 0; // from the start of the run
    Kind kind = Kind::Paste;
    int segment = -1; // the segment the step belongs to; -1 for Finish and Return
    bool operator==(const Step &) const = default;
};

// The run's schedule: a file segment "@" at t, its name at t + 0.6 s, Tab
// 0.9 s + 15 ms per character after that, the next step 0.3 s later; a plain
// segment pasted at t, the next step 0.2 s later; from t = 0.25 s. The finish
// comes 50 ms after the last step's slot, Return (when asked) 250 ms after it.
QList<Step> schedule(const QList<Segment> &segments, bool pressReturn);

} // namespace cursortagging
