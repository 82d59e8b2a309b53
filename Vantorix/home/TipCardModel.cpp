#include "home/TipCardModel.h"

#include "home/HomeClient.h"

#include "api/APIError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>

TipCardModel::TipCardModel(Services services, QObject *parent) : QObject(parent), m_s(std::move(services)) {}

void TipCardModel::load()
{
    startDetached(loadNow(), QStringLiteral("[HomeTipCard] load"));
}

QCoro::Task<void> TipCardModel::loadNow()
{
    QPointer<TipCardModel> self(this);
    // A reload replaces the one running.
    const quint64 generation = ++m_generation;
    std::optional<CoachResponse> answer;
    try {
        answer = co_await m_s.client.fetchCoach();
    } catch (...) {
        verboseLog(QStringLiteral("[HomeTipCard] Could not load the coach: ")
                   + describeError(std::current_exception()));
    }
    if (!self || generation != self->m_generation)
        co_return;
    if (answer) {
        self->m_coach = answer;
        if (self->m_index >= std::max<qsizetype>(answer->tips.size(), 1))
            self->m_index = 0;
    }
    self->m_loaded = true;
    Q_EMIT self->changed();
}

std::optional<CoachTip> TipCardModel::currentTip() const
{
    if (!m_coach || m_coach->tips.isEmpty())
        return std::nullopt;
    return m_coach->tips.at(m_index % m_coach->tips.size());
}

void TipCardModel::next()
{
    if (!m_coach || m_coach->tips.isEmpty())
        return;
    m_index = (m_index + 1) % m_coach->tips.size();
    Q_EMIT changed();
}

TipCardModel::Action TipCardModel::action() const
{
    const auto tip = currentTip();
    if (!tip)
        return Action::None;
    if (tip->kind == QLatin1String("shortcut") && tip->trigger && tip->expansion && m_s.addShortcut)
        return Action::AddShortcut;
    if (tip->kind == QLatin1String("prompt") && tip->after)
        return Action::CopyPrompt;
    return Action::None;
}

QString TipCardModel::actionTitle() const
{
    const auto tip = currentTip();
    switch (action()) {
    case Action::AddShortcut:
        return isDone(*tip) ? QStringLiteral("Added") : QStringLiteral("Add shortcut");
    case Action::CopyPrompt:
        return isDone(*tip) ? QStringLiteral("Copied") : QStringLiteral("Copy prompt");
    case Action::None:
        break;
    }
    return QString();
}

bool TipCardModel::actionEnabled() const
{
    if (action() == Action::AddShortcut)
        return !isDone(*currentTip());
    return action() != Action::None;
}

void TipCardModel::performAction()
{
    const auto tip = currentTip();
    switch (action()) {
    case Action::AddShortcut:
        if (isDone(*tip))
            return;
        m_s.addShortcut(*tip->trigger, *tip->expansion);
        break;
    case Action::CopyPrompt:
        if (m_s.copy)
            m_s.copy(*tip->after);
        break;
    case Action::None:
        return;
    }
    m_done.insert(*tip);
    Q_EMIT changed();
}

QString TipCardModel::body() const
{
    const auto tip = currentTip();
    if (!tip)
        return QString();
    if (tip->kind == QLatin1String("shortcut") && tip->trigger && tip->expansion)
        return QStringLiteral("Say \u201C") + *tip->trigger + QStringLiteral("\u201D to write \u201C") + *tip->expansion
            + QStringLiteral("\u201D");
    return firstSentence(tip->detail);
}

QString TipCardModel::firstSentence(const QString &detail)
{
    const QString text = detail.trimmed();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('?') && c != QLatin1Char(';'))
            continue;
        if (i + 1 == text.size() || text.at(i + 1).isSpace())
            return text.left(i + 1);
    }
    return text;
}

TipCardModel::EmptyState TipCardModel::emptyState() const
{
    if (!m_loaded)
        return {QStringLiteral("Reading your week"), QStringLiteral("Finding one thing to try."), QString()};
    if (m_coach && !m_coach->enabled)
        return {QStringLiteral("Tips are off"), QStringLiteral("One thing to try, from what you dictate."),
                QStringLiteral("Turn on tips")};
    if (m_coach && m_coach->building)
        return {QStringLiteral("Reading your week\u2026"), QStringLiteral("A few seconds."), QString()};
    return {QStringLiteral("No tip yet"), QStringLiteral("Dictate for a few days first."), QString()};
}

#include "moc_TipCardModel.cpp"
