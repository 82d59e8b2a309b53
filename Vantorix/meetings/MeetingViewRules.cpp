#include "meetings/MeetingViewRules.h"

#include "meetings/core/MeetingLabels.h"
#include "transcription/TranscriptionModel.h"

#include <QStringList>

namespace meetingrules {

namespace {

const QStringList kWithdrawable{QStringLiteral("scheduled"), QStringLiteral("joining"), QStringLiteral("recording")};
const QStringList kInProgress{QStringLiteral("scheduled"), QStringLiteral("joining"), QStringLiteral("recording"),
                              QStringLiteral("processing")};

QString dateLabel(const std::optional<QDateTime> &at, const LabelContext &c)
{
    return meetinglabels::formatMeetingDate(at, c.now, c.locale, c.zone);
}

QString joinFilled(const QStringList &parts, const QString &separator)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept << p;
    return kept.join(separator);
}

bool filled(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

bool isRecordingHere(const VantorixMeeting &meeting, const std::optional<CallRecordingSession> &session)
{
    return session && session->id == meeting.id;
}

StatusAppearance statusAppearance(const VantorixMeeting &meeting, const std::optional<CallRecordingSession> &session)
{
    const QString &s = meeting.status;
    if (s == QLatin1String("recording") && meeting.source == QLatin1String("device")
        && !isRecordingHere(meeting, session))
        return {QStringLiteral("Uploading"), QStringLiteral("arrow.up.circle"), StatusColour::Accent};
    if (s == QLatin1String("scheduled"))
        return {QStringLiteral("Notetaker scheduled"), QStringLiteral("clock"), StatusColour::Secondary};
    if (s == QLatin1String("joining"))
        return {QStringLiteral("Joining"), QStringLiteral("arrow.right.circle"), StatusColour::Orange};
    if (s == QLatin1String("recording"))
        return {QStringLiteral("Recording"), QStringLiteral("record.circle"), StatusColour::Red};
    if (s == QLatin1String("processing"))
        return {QStringLiteral("Transcribing"), QString(), StatusColour::Accent};
    if (s == QLatin1String("failed"))
        return {QStringLiteral("Failed"), QStringLiteral("exclamationmark.triangle"), StatusColour::Red};
    if (s == QLatin1String("cancelled"))
        return {QStringLiteral("Cancelled"), QStringLiteral("xmark.circle"), StatusColour::Secondary};
    return {QStringLiteral("Done"), QStringLiteral("checkmark.circle"), StatusColour::Green};
}

QString cardDateLine(const VantorixMeeting &meeting, const LabelContext &context)
{
    return joinFilled({dateLabel(meeting.date(), context), meeting.platform_name}, QStringLiteral(" \u2022 "));
}

std::optional<QString> cardSubtitle(const VantorixMeeting &meeting, bool recordingHere)
{
    if (filled(meeting.summary))
        return meeting.summary;
    if (filled(meeting.status_detail))
        return meeting.status_detail;
    const QString &s = meeting.status;
    if (meeting.source == QLatin1String("device") && s == QLatin1String("recording"))
        return recordingHere ? QStringLiteral("Recording on this computer.")
                             : QStringLiteral("Uploading the recording.");
    if (s == QLatin1String("scheduled"))
        return QStringLiteral("The notetaker joins when the meeting starts.");
    if (s == QLatin1String("joining"))
        return QStringLiteral("The notetaker is joining the call.");
    if (s == QLatin1String("recording"))
        return QStringLiteral("The notetaker is in the call.");
    if (s == QLatin1String("processing"))
        return QStringLiteral("Transcribing the recording.");
    return std::nullopt;
}

std::optional<QString> nextStepsLabel(qsizetype count)
{
    if (count <= 0)
        return std::nullopt;
    return QString::asprintf("%lld", qint64(count)) + QStringLiteral(" next ")
        + (count == 1 ? QStringLiteral("step") : QStringLiteral("steps"));
}

std::optional<QString> cardStopTitle(const VantorixMeeting &meeting, bool recordingHere)
{
    if (!kWithdrawable.contains(meeting.status))
        return std::nullopt;
    if (meeting.source == QLatin1String("device") && !recordingHere)
        return std::nullopt;
    return meeting.status == QLatin1String("scheduled") ? QStringLiteral("Cancel notetaker")
                                                        : QStringLiteral("Stop recording");
}

QString upcomingDetails(const VantorixUpcomingMeeting &event, const LabelContext &context)
{
    const QString people = event.attendees.size() >= 2
        ? QString::number(event.attendees.size()) + QStringLiteral(" people")
        : QString();
    return joinFilled({dateLabel(parseMeetingTimestamp(event.starts_at), context), event.platform_name, people},
                      QStringLiteral(" \u00b7 "));
}

UpcomingAction upcomingAction(const VantorixUpcomingMeeting &event)
{
    if (event.meeting) {
        const QString &s = event.meeting->status;
        if (kInProgress.contains(s) || s == QLatin1String("done")) {
            if (!kWithdrawable.contains(s))
                return {true, QString(), false};
            return {true, s == QLatin1String("scheduled") ? QStringLiteral("Cancel") : QStringLiteral("Stop"), true};
        }
        if (s == QLatin1String("failed"))
            return {false, QStringLiteral("Record again"), false};
    }
    return {false, QStringLiteral("Record"), false};
}

bool isInProgress(const QString &status)
{
    return kInProgress.contains(status);
}

QString nextStepLine(const VantorixMeetingNextStep &step)
{
    QStringList kept;
    if (filled(step.owner))
        kept << *step.owner;
    if (filled(step.due))
        kept << *step.due;
    if (kept.isEmpty())
        return step.task;
    return step.task + QStringLiteral(" (") + kept.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString meetingNotesText(const VantorixMeeting &meeting, const LabelContext &context)
{
    QStringList blocks;
    blocks << joinFilled({meeting.displayTitle(), dateLabel(meeting.date(), context)}, QStringLiteral(" \u00b7 "));
    if (filled(meeting.summary))
        blocks << *meeting.summary;
    if (!meeting.key_points.isEmpty()) {
        QStringList lines{QStringLiteral("Key points")};
        for (const QString &point : meeting.key_points)
            lines << QStringLiteral("- ") + point;
        blocks << lines.join(QLatin1Char('\n'));
    }
    if (!meeting.next_steps.isEmpty()) {
        QStringList lines{QStringLiteral("Next steps")};
        for (const VantorixMeetingNextStep &step : meeting.next_steps)
            lines << QStringLiteral("- ") + nextStepLine(step);
        blocks << lines.join(QLatin1Char('\n'));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

std::optional<QString> modelDisplayName(const std::optional<QString> &code, const QList<TranscriptionModel> &catalogue)
{
    if (!filled(code))
        return std::nullopt;
    for (const TranscriptionModel &m : catalogue)
        if (m.code == *code)
            return m.shortName ? *m.shortName : m.name;
    return code;
}

QString detailFacts(const VantorixMeeting &meeting, const LabelContext &context,
                    const QList<TranscriptionModel> &catalogue)
{
    QStringList parts{dateLabel(meeting.date(), context), meeting.platform_name,
                      meetinglabels::formatMeetingDuration(meeting.duration_seconds).value_or(QString())};
    if (meeting.status == QLatin1String("done"))
        parts << modelDisplayName(meeting.model, catalogue).value_or(QString());
    return joinFilled(parts, QStringLiteral(" \u00b7 "));
}

bool showsStatusRow(const VantorixMeeting &meeting)
{
    return meeting.status != QLatin1String("done") || meeting.status_detail.has_value();
}

EmailLine emailLine(const VantorixMeeting &meeting)
{
    if (!meeting.automations)
        return {};
    const auto &a = *meeting.automations;
    if (a.recap_to && !a.recap_to->isEmpty())
        return {QStringLiteral("Notes emailed to ") + a.recap_to->join(QStringLiteral(", ")), false};
    if (filled(a.recap_error))
        return {QStringLiteral("The notes could not be emailed."), true};
    return {};
}

bool canCopyNotes(const VantorixMeeting &meeting)
{
    return meeting.summary.has_value() || !meeting.key_points.isEmpty() || !meeting.next_steps.isEmpty();
}

bool canCopyTranscript(const VantorixMeeting &meeting)
{
    return filled(meeting.transcript);
}

bool canTranscribeAgain(const VantorixMeeting &meeting)
{
    return meeting.status == QLatin1String("done") || meeting.status == QLatin1String("failed");
}

bool matchesSearch(const VantorixMeeting &meeting, const QString &search)
{
    if (search.isEmpty())
        return true;
    const auto holds = [&search](const QString &text) { return text.contains(search, Qt::CaseInsensitive); };
    if (holds(meeting.displayTitle()))
        return true;
    if (meeting.summary && holds(*meeting.summary))
        return true;
    for (const QString &point : meeting.key_points)
        if (holds(point))
            return true;
    return false;
}

QString qualityCaption(const VantorixMeetingEffectiveSettings &settings, const QList<TranscriptionModel> &catalogue)
{
    if (settings.quality_source == QStringLiteral("workspace"))
        return QStringLiteral("Your workspace transcribes every meeting with MAI-Transcribe 2");
    if (settings.quality == QLatin1String("best"))
        return QStringLiteral("Meetings are always transcribed with MAI-Transcribe 2");
    const QString name =
        modelDisplayName(settings.model.model, catalogue).value_or(QStringLiteral("your transcription model"));
    return QStringLiteral("Off: meetings use the model you picked under Model & Language (") + name + QLatin1Char(')');
}

QString wakeWordSentence(const VantorixMeetingEffectiveSettings &settings)
{
    return QStringLiteral("Start a sentence with \"") + settings.wakeWord()
        + QStringLiteral("\", out loud or in the chat, and the notetaker answers in the chat");
}

QList<StoredCallRecording> waitingRecordings(const QList<StoredCallRecording> &stored, const QString &signedInEmail)
{
    QList<StoredCallRecording> out;
    for (const StoredCallRecording &r : stored)
        if (r.ready && (!r.owner || r.owner->compare(signedInEmail, Qt::CaseInsensitive) == 0))
            out << r;
    return out;
}

std::optional<QUrl> webLink(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

} // namespace meetingrules
