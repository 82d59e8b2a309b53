#include "home/CoachCardModel.h"

#include "home/HomeClient.h"

#include "analytics/core/DailyProductivityDate.h"
#include "api/APIError.h"
#include "foundation/DetachedTask.h"

#include "platform/Clock.h"

#include <QLocale>
#include <QPointer>

CoachCardModel::CoachCardModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

CoachCardModel::~CoachCardModel()
{
    stopPolling();
}

QString CoachCardModel::errorMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        if (e.kind() == APIError::Kind::authenticationRequired
            || (e.kind() == APIError::Kind::httpError && (e.statusCode() == 401 || e.statusCode() == 403)))
            return QStringLiteral("Sign in again to see your coach.");
        if (e.kind() == APIError::Kind::httpError && e.statusCode() == 503)
            return QStringLiteral("The coach isn\u2019t available yet.");
    } catch (...) {}
    return QStringLiteral("Couldn\u2019t load your coach.");
}

CoachCardModel::TipStyle CoachCardModel::tipStyle(const QString &kind)
{
    if (kind == QLatin1String("prompt"))
        return {QStringLiteral("text.bubble.fill"), QStringLiteral("accentBlue")};
    if (kind == QLatin1String("shortcut"))
        return {QStringLiteral("bolt.fill"), QStringLiteral("orange")};
    if (kind == QLatin1String("automation"))
        return {QStringLiteral("gearshape.2.fill"), QStringLiteral("purple")};
    if (kind == QLatin1String("focus"))
        return {QStringLiteral("scope"), QStringLiteral("skyCyan")};
    return {QStringLiteral("lightbulb.fill"), QStringLiteral("accentBlue")};
}

void CoachCardModel::load()
{
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    startDetached(runLoad(), QStringLiteral("[CoachCardView] load"));
}

QCoro::Task<void> CoachCardModel::runLoad()
{
    QPointer<CoachCardModel> self(this);
    std::optional<CoachResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_s.client.fetchCoach();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        m_error = errorMessage(failure);
        Q_EMIT changed();
        co_return;
    }
    m_coach = answer;
    Q_EMIT changed();
    schedulePollIfNeeded();
}

void CoachCardModel::schedulePollIfNeeded()
{
    stopPolling();
    if (!m_coach || !m_coach->enabled || !m_coach->tips.isEmpty() || (!m_coach->building && m_coach->built_at))
        return;
    m_pollActive = true;
    m_attempts = 0;
    pollOnce(++m_pollGeneration);
}

void CoachCardModel::pollOnce(quint64 generation)
{
    m_pollTimer = m_s.scheduler.schedule(kPollDelayMs, this, [this, generation] {
        m_pollTimer = 0;
        if (generation != m_pollGeneration)
            return;
        startDetached(runPoll(generation), QStringLiteral("[CoachCardView] poll"));
    });
}

QCoro::Task<void> CoachCardModel::runPoll(quint64 generation)
{
    QPointer<CoachCardModel> self(this);
    ++m_attempts;
    std::optional<CoachResponse> answer;
    try {
        answer = co_await m_s.client.fetchCoach();
    } catch (...) {
        // a failed attempt only uses up one of the ten
    }
    if (!self)
        co_return;
    // An answer already under way when the card went still counts.
    if (answer) {
        m_coach = answer;
        Q_EMIT changed();
    }
    if (generation != m_pollGeneration)
        co_return;
    const bool done = answer && !answer->building && answer->built_at;
    if (done || m_attempts >= kPollAttempts) {
        m_pollActive = false;
        Q_EMIT changed();
        co_return;
    }
    pollOnce(generation);
}

void CoachCardModel::stopPolling()
{
    ++m_pollGeneration;
    if (m_pollTimer)
        m_s.scheduler.cancel(m_pollTimer);
    m_pollTimer = 0;
    m_pollActive = false;
}

void CoachCardModel::rebuild()
{
    m_rebuilding = true;
    Q_EMIT changed();
    startDetached(runRebuild(), QStringLiteral("[CoachCardView] rebuild"));
}

QCoro::Task<void> CoachCardModel::runRebuild()
{
    QPointer<CoachCardModel> self(this);
    std::optional<CoachResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_s.client.rebuildCoach();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = errorMessage(failure);
    } else {
        m_coach = answer;
        m_error.reset();
    }
    m_rebuilding = false;
    Q_EMIT changed();
}

void CoachCardModel::setEnabled(bool enabled)
{
    startDetached(runSwitch(enabled), QStringLiteral("[CoachCardView] switch"));
}

QCoro::Task<void> CoachCardModel::runSwitch(bool enabled)
{
    QPointer<CoachCardModel> self(this);
    std::optional<CoachResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await m_s.client.setCoachEnabled(enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = errorMessage(failure);
        Q_EMIT changed();
        co_return;
    }
    m_coach = answer;
    m_error.reset();
    Q_EMIT changed();
    if (enabled)
        rebuild(); // switched on: fresh tips
}

void CoachCardModel::copyPrompt(const QString &prompt)
{
    if (m_s.copy)
        m_s.copy(prompt);
    m_copied = prompt;
    Q_EMIT changed();
}

void CoachCardModel::addShortcut(const QString &trigger, const QString &expansion)
{
    if (m_s.addShortcut)
        m_s.addShortcut(trigger, expansion);
    m_added.insert(trigger);
    Q_EMIT changed();
}

CoachCardModel::Content CoachCardModel::content() const
{
    if (m_loading && !m_coach)
        return Content::Loading;
    if (m_coach && m_coach->enabled) {
        if (!m_coach->tips.isEmpty())
            return Content::Tips;
        if (m_coach->building || m_rebuilding)
            return Content::Reading;
        // Never read and not reading: a build may still start while the poll asks.
        if (!m_coach->built_at)
            return m_pollActive ? Content::Reading : Content::NotRead;
        return Content::NotEnough;
    }
    if (m_coach)
        return Content::Off;
    if (m_error)
        return Content::Error;
    return Content::Nothing;
}

QString CoachCardModel::statusMessage() const
{
    switch (content()) {
    case Content::Loading:
        return QStringLiteral("Loading your coach\u2026");
    case Content::Reading:
        return QStringLiteral("Your coach is reading your recent dictations. Tips appear here in a moment.");
    case Content::NotEnough:
        return QStringLiteral(
            "Not enough dictations yet. Dictate a little more this week and your coach will have tips.");
    case Content::NotRead:
        return QStringLiteral(
            "Your coach hasn\u2019t read your dictations yet. Dictate a little, then ask for new tips with the button "
            "above.");
    case Content::Off:
        return QStringLiteral("Once a week the coach reads your dictations and suggests better prompts, shortcuts for "
                              "what you repeat, and work that could run on its own.");
    case Content::Error:
        return m_error.value_or(QString());
    case Content::Tips:
    case Content::Nothing:
        break;
    }
    return QString();
}

QString CoachCardModel::subtitle() const
{
    if (!m_coach)
        return QStringLiteral("Tips from your recent dictations");
    if (!m_coach->enabled)
        return QStringLiteral("Off");
    if (!m_coach->stats || m_coach->stats->takes <= 0)
        return QStringLiteral("Tips from your recent dictations");
    QStringList parts{QStringLiteral("Your last %1 days").arg(m_coach->stats->days),
                      QStringLiteral("%1 dictations").arg(m_coach->stats->takes)};
    if (m_coach->built_at)
        if (const auto built = parseDailyProductivityDate(*m_coach->built_at))
            parts << QStringLiteral("updated ")
                    + QLocale().toString(built->toLocalTime().date(), QStringLiteral("MMM d"));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<CoachAppStat> CoachCardModel::appRows() const
{
    if (!m_coach || !m_coach->enabled || !m_coach->stats)
        return {};
    return m_coach->stats->apps.mid(0, kAppRows);
}

qint64 CoachCardModel::appScale() const
{
    qint64 most = 0;
    for (const CoachAppStat &a : appRows())
        most = std::max(most, a.words);
    return most < 2 ? 1 : most;
}

#include "moc_CoachCardModel.cpp"
