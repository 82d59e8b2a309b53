#include "devservice/ClipboardStandIn.h"

#include "devservice/DevService.h"

namespace devservice {

ClipboardStandIn::AnswerScript ClipboardStandIn::nextAnswer()
{
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    AnswerScript script;
    script.pieces = {QStringLiteral("Hello"), QStringLiteral(" world")};
    return script;
}

ClipboardStandIn *ClipboardStandIn::of(DevService &service)
{
    return service.findChild<ClipboardStandIn *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace devservice

#include "moc_ClipboardStandIn.cpp"
