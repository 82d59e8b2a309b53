#pragma once
// The meetings views' small decisions, as pure functions over the records:
// the status label, the history card's lines, the calendar row, the detail
// view's facts, notes and e-mail line, the settings card's captions and the
// search of the page.

#include "api/MeetingRecords.h"
#include "meetings/core/CallRecordings.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <optional>

struct TranscriptionModel;

namespace meetingrules {

// What the date labels are formatted against.
struct LabelContext {
    QDateTime now;
    QLocale locale = QLocale();
    QTimeZone zone = QTimeZone::systemTimeZone();
};

enum class StatusColour { Secondary, Orange, Red, Green, Accent };

struct StatusAppearance {
    QString text;
    QString symbol; // empty: a spinner
    StatusColour colour = StatusColour::Secondary;
    bool operator==(const StatusAppearance &) const = default;
};
// A meeting recorded here that is no longer recorded now reads "Uploading".
StatusAppearance statusAppearance(const VantorixMeeting &meeting, const std::optional<CallRecordingSession> &session);

bool isRecordingHere(const VantorixMeeting &meeting, const std::optional<CallRecordingSession> &session);

// ---- History card -------------------------------------------------------------------
// The date label and the platform name, empty parts dropped, joined by " • ".
QString cardDateLine(const VantorixMeeting &meeting, const LabelContext &context);
std::optional<QString> cardSubtitle(const VantorixMeeting &meeting, bool recordingHere);
// "1 next step", "4 next steps"; none without steps.
std::optional<QString> nextStepsLabel(qsizetype count);
// The hover button's title ("Cancel notetaker", "Stop recording"), or none.
std::optional<QString> cardStopTitle(const VantorixMeeting &meeting, bool recordingHere);

// ---- Calendar row --------------------------------------------------------------------
QString upcomingDetails(const VantorixUpcomingMeeting &event, const LabelContext &context);
struct UpcomingAction {
    bool statusLabel = false; // the meeting's status label shows
    QString button; // "Record", "Record again", "Cancel", "Stop", or empty
    bool stops = false; // the button withdraws the notetaker
    bool operator==(const UpcomingAction &) const = default;
};
UpcomingAction upcomingAction(const VantorixUpcomingMeeting &event);

// ---- Detail view ----------------------------------------------------------------------
bool isInProgress(const QString &status);
QString nextStepLine(const VantorixMeetingNextStep &step);
QString meetingNotesText(const VantorixMeeting &meeting, const LabelContext &context);
// The catalogue entry's short name, else its name; the code itself when it
// is not in the catalogue; none for no code.
std::optional<QString> modelDisplayName(const std::optional<QString> &code, const QList<TranscriptionModel> &catalogue);
QString detailFacts(const VantorixMeeting &meeting, const LabelContext &context,
                    const QList<TranscriptionModel> &catalogue);
bool showsStatusRow(const VantorixMeeting &meeting);
struct EmailLine {
    QString text; // empty: no line
    bool failed = false;
};
EmailLine emailLine(const VantorixMeeting &meeting);
bool canCopyNotes(const VantorixMeeting &meeting);
bool canCopyTranscript(const VantorixMeeting &meeting);
bool canTranscribeAgain(const VantorixMeeting &meeting);

// ---- Page -----------------------------------------------------------------------------
// Title, summary or a key point holds the text (case-insensitive, as typed).
bool matchesSearch(const VantorixMeeting &meeting, const QString &search);

// ---- Settings card ---------------------------------------------------------------------
QString qualityCaption(const VantorixMeetingEffectiveSettings &settings, const QList<TranscriptionModel> &catalogue);
QString wakeWordSentence(const VantorixMeetingEffectiveSettings &settings);

// ---- Recording banner -------------------------------------------------------------------
// The finished recordings of this account (owner absent, empty or equal
// ignoring case), in stored order.
QList<StoredCallRecording> waitingRecordings(const QList<StoredCallRecording> &stored, const QString &signedInEmail);

// Links the views open: http(s) with a host only.
std::optional<QUrl> webLink(const QString &text);

} // namespace meetingrules
