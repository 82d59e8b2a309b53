#include "Lectorine/interface/ArticleOffer.h"

#include "Lectorine/engine/ScreenReaderSettings.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"

#include <QPointer>

ArticleOffer::ArticleOffer(Roles roles, QObject *parent) : QObject(parent), m_roles(std::move(roles))
{
    connect(m_roles.settings, &ScreenReaderSettings::offersArticlesChanged, this, &ArticleOffer::follow);
}

ArticleOffer::~ArticleOffer()
{
    if (m_timer)
        m_roles.scheduler->cancel(m_timer);
}

void ArticleOffer::follow()
{
    const bool on = m_roles.settings->offersArticles() && (!m_roles.active || m_roles.active());
    if (on == m_timerOn)
        return;
    m_timerOn = on;
    if (!on) {
        m_roles.scheduler->cancel(m_timer);
        m_timer = 0;
        withdraw();
        return;
    }
    scheduleTick();
}

void ArticleOffer::scheduleTick()
{
    m_timer = m_roles.scheduler->schedule(kCheckMs, this, [this] {
        m_timer = 0;
        if (!m_timerOn)
            return;
        check();
        scheduleTick();
    });
}

std::optional<qint64> ArticleOffer::browserInFront() const
{
    if (!m_timerOn || (m_roles.active && !m_roles.active()))
        return std::nullopt;
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    if (!front || front->pid == m_roles.ownPid || !m_roles.isBrowser
        || !m_roles.isBrowser(front->desktopId, front->executable))
        return std::nullopt;
    if (!m_roles.trusted || !m_roles.trusted())
        return std::nullopt;
    if (m_roles.reading && m_roles.reading())
        return std::nullopt;
    if (m_roles.selectionButtonShown && m_roles.selectionButtonShown())
        return std::nullopt;
    return front->pid;
}

void ArticleOffer::check()
{
    const std::optional<qint64> pid = browserInFront();
    if (!pid) {
        withdraw();
        return;
    }
    if (m_checking)
        return; // one search at a time: a slow page skips ticks
    m_checking = true;
    startDetached(search(*pid), QStringLiteral("[ArticleOffer] search"));
}

void ArticleOffer::activeWindowChanged()
{
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    const qint64 pid = front ? front->pid : 0;
    if (pid == m_frontPid)
        return;
    m_frontPid = pid;
    if (m_timerOn)
        check();
}

void ArticleOffer::selectionButtonChanged()
{
    if (m_timerOn && m_roles.selectionButtonShown && m_roles.selectionButtonShown())
        check();
}

QCoro::Task<void> ArticleOffer::search(qint64 pid)
{
    QPointer<ArticleOffer> self(this);
    QCoro::Task<std::optional<Found>> finding = m_roles.find(pid);
    const std::optional<Found> found = co_await finding;
    if (!self)
        co_return;
    m_checking = false;
    // Everything is asked again: the search took its time.
    if (found && !m_declined.contains(found->page) && browserInFront() == pid) {
        const bool changed = !m_offer || m_offer->page != found->page || m_offer->near != found->near;
        m_offer = found;
        if (changed) {
            verboseLog(QStringLiteral("[ArticleOffer] article offered"));
            Q_EMIT offerChanged();
        }
        co_return;
    }
    withdraw();
}

void ArticleOffer::readArticle()
{
    withdraw();
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    if (!front)
        return;
    startDetached(fetch(front->pid), QStringLiteral("[ArticleOffer] read"));
}

QCoro::Task<void> ArticleOffer::fetch(qint64 pid)
{
    QPointer<ArticleOffer> self(this);
    QCoro::Task<std::optional<QString>> reading = m_roles.articleText(pid);
    const std::optional<QString> text = co_await reading;
    if (!self)
        co_return;
    if (!text) {
        m_roles.notice(kNoArticle);
        co_return;
    }
    verboseLog(QStringLiteral("[ArticleOffer] reading the article"));
    m_roles.read(*text, pid);
}

void ArticleOffer::decline()
{
    if (m_offer)
        m_declined.insert(m_offer->page);
    withdraw();
}

void ArticleOffer::withdraw()
{
    if (!m_offer)
        return;
    m_offer.reset();
    Q_EMIT offerChanged();
}

#include "moc_ArticleOffer.cpp"
