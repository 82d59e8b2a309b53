#include "home/core/PasteIntoLastApp.h"

#include "foundation/DetachedTask.h"
#include "insertion/DictationPasteController.h"

#include <QPointer>

namespace {

QCoro::Task<void> queuePaste(QPointer<DictationPasteController> controller, QString text,
                             std::function<void(const PasteToast &)> show)
{
    if (!controller)
        co_return;
    const PasteDestination destination = co_await controller->currentDestination();
    if (!controller)
        co_return;
    DictationPasteController::PendingInsertion insertion;
    insertion.text = text;
    if (destination.target)
        insertion.target = *destination.target;
    insertion.focusedState = destination.focusedState;
    insertion.frontWithoutAccessibility = destination.frontWithoutAccessibility;
    insertion.pressReturn = false; // a pasted transcript never sends
    insertion.completion = [show](const QString &method, const std::optional<QString> &appName) {
        if (show)
            show(pasteOutcomeToast(method, appName));
    };
    controller->enqueue(std::move(insertion));
    controller->drainQueue();
}

} // namespace

PasteToast pasteOutcomeToast(const QString &method, const std::optional<QString> &appName)
{
    if (method == QLatin1String("clipboard_only") || method.endsWith(QLatin1String("_unconfirmed")))
        return {QStringLiteral("Copied. Click into a text box and press Ctrl+V."), PasteToast::Kind::Info, 4};
    const QString name = appName && !appName->isEmpty() ? *appName : QStringLiteral("the app");
    return {QStringLiteral("Pasted into ") + name, PasteToast::Kind::Success, 2};
}

void pasteTextIntoLastApp(const QString &text, DictationPasteController &controller,
                          std::function<void(const PasteToast &)> show)
{
    startDetached(queuePaste(QPointer<DictationPasteController>(&controller), text, std::move(show)),
                  QStringLiteral("[PasteIntoLastApp] paste"));
}
