#include "platform/desktop/Accessibility.h"

#include "platform/InstalledInstance.h"

Accessibility &Accessibility::shared()
{
    static UnavailableAccessibility unavailable;
    Accessibility *a = installedInstance<Accessibility>().load();
    return a ? *a : unavailable;
}

void Accessibility::installShared(Accessibility *accessibility)
{
    installedInstance<Accessibility>().store(accessibility);
}

QCoro::Task<bool> UnavailableAccessibility::exposesApplication(qint64)
{
    co_return false;
}

QCoro::Task<std::optional<FocusedElement>> UnavailableAccessibility::focusedElement(qint64, int)
{
    co_return std::nullopt;
}
QCoro::Task<ElementState> UnavailableAccessibility::state(ElementRef, ElementState::Detail, int)
{
    co_return ElementState{};
}
QCoro::Task<bool> UnavailableAccessibility::replaceSelection(ElementRef, QString)
{
    co_return false;
}
QCoro::Task<bool> UnavailableAccessibility::setSelection(ElementRef, TextRange)
{
    co_return false;
}
QCoro::Task<bool> UnavailableAccessibility::focus(ElementRef)
{
    co_return false;
}
QCoro::Task<std::optional<QString>> UnavailableAccessibility::selectedText(ElementRef)
{
    co_return std::nullopt;
}
QCoro::Task<std::optional<QString>> UnavailableAccessibility::documentURL(ElementRef)
{
    co_return std::nullopt;
}
