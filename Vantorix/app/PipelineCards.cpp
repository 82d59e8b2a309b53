#include "app/PipelineCards.h"

#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"

#include "floatingbar/CompactNotificationController.h"

#include <QUuid>

namespace {
CompactNotificationController *cardsOf(const std::function<wiring::DictationShell *()> &pipeline)
{
    wiring::DictationShell *d = pipeline ? pipeline() : nullptr;
    return d && d->surfaces ? d->surfaces->cards.get() : nullptr;
}
}

PipelineCards::PipelineCards(std::function<wiring::DictationShell *()> pipeline) : m_pipeline(std::move(pipeline)) {}

std::optional<QString> PipelineCards::post(const QString &message)
{
    CompactNotificationController *cards = cardsOf(m_pipeline);
    if (!cards) {
        shellroles::logNotAvailable(QStringLiteral("notification cards"));
        return std::nullopt;
    }
    CompactNotificationController::Request request;
    request.message = message;
    request.icon = cards->appIcon();
    return cards->post(std::move(request)).toString(QUuid::WithoutBraces);
}

void PipelineCards::dismiss(const QString &id)
{
    if (CompactNotificationController *cards = cardsOf(m_pipeline))
        cards->dismiss(QUuid::fromString(id));
}

void PipelineCards::showExample()
{
    if (CompactNotificationController *cards = cardsOf(m_pipeline))
        cards->showExample();
    else
        shellroles::logNotAvailable(QStringLiteral("example notification"));
}

bool PipelineCards::followsToasts() const
{
    wiring::DictationShell *d = m_pipeline ? m_pipeline() : nullptr;
    return d && d->surfaces && d->surfaces->toasts;
}
