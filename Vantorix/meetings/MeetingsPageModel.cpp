#include "meetings/MeetingsPageModel.h"

#include "foundation/DetachedTask.h"
#include "meetings/MeetingViewRules.h"
#include "meetings/core/MeetingsStore.h"

#include <QLocale>
#include <QPointer>

MeetingsPageModel::MeetingsPageModel(MeetingsStore &store, std::function<void(const QString &)> toast, QObject *parent)
    : QObject(parent), m_store(store), m_toast(std::move(toast))
{
    connect(&m_store, &MeetingsStore::changed, this, &MeetingsPageModel::changed);
}

void MeetingsPageModel::setSearchText(const QString &text)
{
    if (m_search == text)
        return;
    m_search = text;
    Q_EMIT changed();
}

QList<VantorixMeeting> MeetingsPageModel::filtered() const
{
    QList<VantorixMeeting> out;
    for (const VantorixMeeting &m : m_store.meetings())
        if (meetingrules::matchesSearch(m, m_search))
            out << m;
    return out;
}

MeetingsPageModel::State MeetingsPageModel::state() const
{
    if (!m_store.hasLoadedMeetings() && m_store.isLoadingMeetings())
        return State::FirstLoad;
    if (!filtered().isEmpty())
        return State::List;
    if (!m_search.isEmpty())
        return State::NoMatch;
    if (!m_store.hasLoadedMeetings() && m_store.loadProblem())
        return State::LoadProblem;
    if (m_store.hasLoadedMeetings() && m_store.unreadableMeetings() > 0)
        return State::Unreadable;
    return State::Empty;
}

QString MeetingsPageModel::emptyTitle() const
{
    switch (state()) {
    case State::NoMatch:
        return QStringLiteral("No meeting matches");
    case State::LoadProblem:
        return QStringLiteral("Your meetings couldn\u2019t load");
    case State::Unreadable:
        return QStringLiteral("Your meetings couldn\u2019t be read");
    default:
        return QStringLiteral("No meetings yet");
    }
}

QString MeetingsPageModel::emptyMessage() const
{
    switch (state()) {
    case State::NoMatch:
        return QStringLiteral("Try other words.");
    case State::LoadProblem:
        return m_store.loadProblem().value_or(QString());
    case State::Unreadable: {
        const int n = m_store.unreadableMeetings();
        return n == 1 ? QStringLiteral("1 meeting came from the server in a form Vantorix can\u2019t read, so it "
                                       "isn\u2019t shown.")
                      : QStringLiteral("%1 meetings came from the server in a form Vantorix can\u2019t read, so they "
                                       "aren\u2019t shown.")
                            .arg(QLocale().toString(n));
    }
    default:
        return QStringLiteral("Click New meeting to send the notetaker to a call or record it on this computer. Its "
                              "transcript and notes appear here.");
    }
}

bool MeetingsPageModel::canRefresh() const
{
    return !m_store.isLoadingMeetings();
}

void MeetingsPageModel::shown()
{
    if (m_shown)
        return;
    m_shown = true;
    m_store.startPolling();
}

void MeetingsPageModel::hidden()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_store.stopPolling();
}

void MeetingsPageModel::refresh()
{
    QPointer<MeetingsStore> store(&m_store);
    startDetached(
        [](QPointer<MeetingsStore> s) -> QCoro::Task<void> {
            if (!s)
                co_return;
            co_await s->refreshMeetings();
            if (s)
                co_await s->refreshUpcoming();
        }(store),
        QStringLiteral("[MeetingsPageModel] refresh"));
}

void MeetingsPageModel::newMeeting()
{
    m_pendingAskedCall.clear();
    Q_EMIT newMeetingRequested(QString());
}

void MeetingsPageModel::open(const MeetingsRequest &request)
{
    if (request.askedCall.isEmpty())
        return;
    m_pendingAskedCall = request.askedCall;
    Q_EMIT changed();
}

QString MeetingsPageModel::takePendingAskedCall()
{
    return std::exchange(m_pendingAskedCall, QString());
}

void MeetingsPageModel::copied(const QString &what)
{
    if (m_toast)
        m_toast(what + QStringLiteral(" copied"));
}

#include "moc_MeetingsPageModel.cpp"
