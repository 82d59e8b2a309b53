#include "meetings/CallRecordingBannerModel.h"

#include "meetings/core/MeetingLabels.h"
#include "meetings/core/MeetingsStore.h"

CallRecordingBannerModel::CallRecordingBannerModel(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    connect(&m_s.store, &MeetingsStore::changed, this, &CallRecordingBannerModel::changed);
}

std::optional<CallRecordingSession> CallRecordingBannerModel::session() const
{
    return m_s.store.callRecordings().session();
}

bool CallRecordingBannerModel::isVisible() const
{
    return session().has_value() || !rows().isEmpty();
}

QString CallRecordingBannerModel::sessionTitle() const
{
    const auto s = session();
    if (!s)
        return {};
    if (s->appName)
        return QStringLiteral("Recording the ") + *s->appName + QStringLiteral(" call");
    return QStringLiteral("Recording this computer\u2019s sound");
}

QString CallRecordingBannerModel::elapsed() const
{
    const auto s = session();
    return s ? meetinglabels::formatCallDuration(s->seconds) : QString();
}

QList<CallRecordingBannerModel::Row> CallRecordingBannerModel::rows() const
{
    CallRecordings &recordings = m_s.store.callRecordings();
    const std::optional<QString> sending = recordings.sending();
    QList<Row> out;
    for (const StoredCallRecording &r : meetingrules::waitingRecordings(recordings.recordings(), m_s.signedInEmail())) {
        Row row;
        row.id = r.id;
        const QString title = r.title.value_or(QStringLiteral("Call recorded on this computer"));
        const QString date = meetinglabels::formatMeetingDate(parseMeetingTimestamp(r.startedAt), m_s.labels().now,
                                                              m_s.labels().locale, m_s.labels().zone);
        row.firstLine = date.isEmpty() ? title : title + QStringLiteral(" \u00b7 ") + date;
        row.sending = sending == r.id;
        if (row.sending)
            row.secondLine = QStringLiteral("Uploading\u2026");
        else if (r.problem) {
            row.secondLine = *r.problem;
            row.problem = true;
        } else
            row.secondLine = QStringLiteral("Waiting to upload.");
        if (!row.sending && r.upgradeURL)
            row.upgrade = meetingrules::webLink(*r.upgradeURL);
        row.canTryNow = !sending.has_value();
        out << row;
    }
    return out;
}

void CallRecordingBannerModel::stop()
{
    m_s.store.callRecordings().stop();
}

void CallRecordingBannerModel::tryNow(const QString &id)
{
    if (m_s.store.callRecordings().sending())
        return;
    m_s.store.callRecordings().tryNow(id);
}

void CallRecordingBannerModel::showInFolder(const QString &id)
{
    const QString file = m_s.store.callRecordings().audioFile(id);
    if (!file.isEmpty() && m_s.showFile)
        m_s.showFile(file);
}

void CallRecordingBannerModel::openUpgrade(const QString &id)
{
    for (const Row &row : rows())
        if (row.id == id && row.upgrade && m_s.openUrl)
            m_s.openUrl(*row.upgrade);
}

#include "moc_CallRecordingBannerModel.cpp"
