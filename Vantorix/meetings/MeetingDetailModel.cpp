#include "meetings/MeetingDetailModel.h"

#include "api/APIService.h"
#include "api/MeetingsAPIError.h"
#include "foundation/DetachedTask.h"
#include "meetings/core/MeetingsStore.h"
#include "platform/Clock.h"
#include "transcription/TranscriptionModel.h"

#include <QPointer>

MeetingDetailModel::MeetingDetailModel(Services services, VantorixMeeting summary, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_summary(std::move(summary))
{
    connect(&m_s.store, &MeetingsStore::changed, this, &MeetingDetailModel::changed);
}

MeetingDetailModel::~MeetingDetailModel()
{
    close();
}

QString MeetingDetailModel::facts() const
{
    return meetingrules::detailFacts(meeting(), m_s.labels(),
                                     m_s.catalogue ? m_s.catalogue() : QList<TranscriptionModel>());
}

MeetingDetailModel::Transcript MeetingDetailModel::transcript() const
{
    const VantorixMeeting &m = meeting();
    if (m.segments && !m.segments->isEmpty())
        return Transcript::Segments;
    if (!m_loaded && m.status == QLatin1String("done"))
        return m_loadError ? Transcript::Error : Transcript::Loading;
    return Transcript::Nothing;
}

bool MeetingDetailModel::isBusy() const
{
    return m_s.store.isBusy(meeting().id);
}

void MeetingDetailModel::start()
{
    if (m_closed)
        return;
    const quint64 generation = ++m_generation;
    if (m_timer)
        m_s.scheduler.cancel(m_timer);
    m_timer = 0;
    startDetached(fetchOnce(generation), QStringLiteral("[MeetingDetailModel] fetch"));
}

void MeetingDetailModel::close()
{
    m_closed = true;
    ++m_generation;
    if (m_timer)
        m_s.scheduler.cancel(m_timer);
    m_timer = 0;
}

QCoro::Task<void> MeetingDetailModel::fetchOnce(quint64 generation)
{
    QPointer<MeetingDetailModel> self(this);
    const QString id = m_summary.id;
    ++m_fetches;
    try {
        VantorixMeeting answer = co_await m_s.api.meeting(id);
        if (!self || generation != m_generation)
            co_return;
        m_loaded = std::move(answer);
        m_loadError.reset();
    } catch (const MeetingsAPIError &e) {
        if (!self || generation != m_generation)
            co_return;
        m_loadError = e.message();
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        m_loadError = kLoadFailedText;
    }
    Q_EMIT changed();
    follow(generation);
}

void MeetingDetailModel::follow(quint64 generation)
{
    if (m_closed || generation != m_generation || !meetingrules::isInProgress(meeting().status))
        return;
    m_timer = m_s.scheduler.schedule(kFollowMs, this, [this, generation] {
        m_timer = 0;
        if (generation == m_generation && !m_closed)
            startDetached(fetchOnce(generation), QStringLiteral("[MeetingDetailModel] fetch"));
    });
}

void MeetingDetailModel::copyNotes()
{
    if (!meetingrules::canCopyNotes(meeting()))
        return;
    m_s.copyText(meetingrules::meetingNotesText(meeting(), m_s.labels()));
    Q_EMIT copied(QStringLiteral("Notes"));
}

void MeetingDetailModel::copyTranscript()
{
    if (!meetingrules::canCopyTranscript(meeting()))
        return;
    m_s.copyText(meeting().transcript.value_or(QString()));
    Q_EMIT copied(QStringLiteral("Transcript"));
}

void MeetingDetailModel::transcribeAgain()
{
    if (!meetingrules::canTranscribeAgain(meeting()) || isBusy())
        return;
    QPointer<MeetingDetailModel> self(this);
    startDetached(
        [](QPointer<MeetingDetailModel> model, MeetingsStore *store, VantorixMeeting m) -> QCoro::Task<void> {
            co_await store->retry(m);
            // Whatever the outcome, the meeting is read again, for as long as
            // the view is open.
            if (model && !model->m_closed)
                model->start();
        }(self, &m_s.store, meeting()),
        QStringLiteral("[MeetingDetailModel] transcribe again"));
}

void MeetingDetailModel::deleteMeeting()
{
    if (isBusy())
        return;
    QPointer<MeetingDetailModel> self(this);
    startDetached(
        [](QPointer<MeetingDetailModel> model, MeetingsStore *store, VantorixMeeting m) -> QCoro::Task<void> {
            const bool removed = co_await store->remove(m);
            if (removed && model)
                Q_EMIT model->dismissRequested();
        }(self, &m_s.store, meeting()),
        QStringLiteral("[MeetingDetailModel] delete"));
}

#include "moc_MeetingDetailModel.cpp"
