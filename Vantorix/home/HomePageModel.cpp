#include "home/HomePageModel.h"

#include "home/HomeClient.h"

#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"

#include <QPointer>
#include <QRegularExpression>

HomePageModel::HomePageModel(Services services, std::optional<QString> userEmail, QObject *parent)
    : QObject(parent), m_s(std::move(services)), m_email(std::move(userEmail))
{}

std::optional<QString> HomePageModel::firstName(const std::optional<QString> &email)
{
    if (!email || email->isEmpty())
        return std::nullopt;
    const QStringList pieces = email->split(QLatin1Char('@'), Qt::SkipEmptyParts);
    QString local = pieces.isEmpty() ? *email : pieces.first();
    static const QRegularExpression separators(QStringLiteral("[._-]"));
    local.replace(separators, QStringLiteral(" "));
    const QStringList words = local.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    const QString word = words.first().toLower();
    return word.left(1).toUpper() + word.mid(1);
}

QString HomePageModel::greeting(const std::optional<QString> &email)
{
    const std::optional<QString> name = firstName(email);
    return name ? QStringLiteral("Hi, ") + *name : QStringLiteral("Welcome back");
}

HomePageModel::Recent HomePageModel::recentState() const
{
    if (!m_loaded)
        return Recent::Placeholder;
    return m_recent.isEmpty() ? Recent::Empty : Recent::Rows;
}

void HomePageModel::loadRecent()
{
    // A newer load replaces the one running.
    startDetached(runLoad(++m_generation), QStringLiteral("[DashboardView] recent"));
}

QCoro::Task<void> HomePageModel::runLoad(quint64 generation)
{
    QPointer<HomePageModel> self(this);
    std::exception_ptr failure;
    TranscriptionHistoryResponse response;
    try {
        response = co_await m_s.client.fetchHistory(kRecentLimit, 0, std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || generation != self->m_generation)
        co_return;
    if (failure)
        verboseLog(QStringLiteral("[DashboardView] Could not load the recent transcriptions: ")
                   + describeError(failure));
    else
        self->m_recent = TranscriptionHistoryItem::fromResponses(response.transcriptions, self->m_s.clock.now());
    self->m_loaded = true;
    Q_EMIT self->changed();
}

void HomePageModel::refresh()
{
    ++m_token;
    Q_EMIT reloadTokenChanged(m_token);
    loadRecent();
    if (m_s.refresh)
        m_s.refresh();
}

void HomePageModel::copy(const TranscriptionHistoryItem &item)
{
    if (m_s.actions.copy)
        m_s.actions.copy(item.text);
    if (m_s.actions.toast)
        m_s.actions.toast(QStringLiteral("Copied"), ToastType::Success, 2);
}

void HomePageModel::paste(const TranscriptionHistoryItem &item)
{
    if (m_s.actions.paste)
        m_s.actions.paste(item.text);
    else if (m_s.actions.copy)
        m_s.actions.copy(item.text); // without a paste, the text is copied and nothing is said
}

#include "moc_HomePageModel.cpp"
