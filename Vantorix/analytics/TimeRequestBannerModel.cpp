#include "analytics/TimeRequestBannerModel.h"

#include "foundation/DetachedTask.h"

#include <QPointer>

TimeRequestBannerModel::TimeRequestBannerModel(AnalyticsClient &client, std::function<bool()> isSignedIn,
                                               QObject *parent)
    : QObject(parent), m_client(client), m_isSignedIn(std::move(isSignedIn))
{}

void TimeRequestBannerModel::load()
{
    if (!m_isSignedIn || !m_isSignedIn())
        return;
    startDetached(runLoad(), QStringLiteral("[TimeRequestBanner] load"));
}

QCoro::Task<void> TimeRequestBannerModel::runLoad()
{
    QPointer<TimeRequestBannerModel> self(this);
    try {
        TimeSettingsResponse settings = co_await m_client.timeSettings();
        if (!self)
            co_return;
        m_requests = settings.requests;
        Q_EMIT changed();
    } catch (...) {
        // Shown nothing, logged nothing: the banner keeps what it showed.
    }
}

QString TimeRequestBannerModel::message() const
{
    if (m_requests.isEmpty())
        return {};
    return m_requests.first().name.value_or(QStringLiteral("Your workspace"))
        + QStringLiteral(" asks to see your time per app.");
}

#include "moc_TimeRequestBannerModel.cpp"
