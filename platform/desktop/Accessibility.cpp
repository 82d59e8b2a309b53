#include "platform/desktop/Accessibility.h"

QCoro::Task<FocusedReading> Accessibility::readFocused(qint64 pid, ElementRef known, int timeoutMs)
{
    FocusedReading reading;
    reading.focused = co_await focusedElement(pid, timeoutMs);
    if (!reading.focused || !reading.focused->element) {
        reading.focused.reset();
        reading.exposed = co_await exposesApplication(pid);
        co_return reading;
    }
    reading.exposed = true;
    reading.state = co_await state(reading.focused->element, ElementState::Detail::Text, timeoutMs);
    if (!sameElement(reading.focused->element, known) && wantsFullReading(reading.state)) {
        reading.state = co_await state(reading.focused->element, ElementState::Detail::Full, timeoutMs);
        reading.full = true;
    }
    co_return reading;
}

QCoro::Task<std::optional<FocusedElement>> Accessibility::focusedTextField(qint64, int)
{
    co_return std::nullopt;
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

QCoro::Task<std::optional<QString>> Accessibility::textIn(ElementRef element, TextRange range)
{
    const ElementState s = co_await state(element, ElementState::Detail::Text, 800);
    if (!s.exists || s.secure || !s.value || range.location < 0 || range.location + range.length > s.value->size())
        co_return std::nullopt;
    co_return s.value->mid(range.location, range.length);
}

QCoro::Task<std::optional<QRectF>> Accessibility::textBounds(ElementRef, TextRange)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QRectF>> Accessibility::visibleArea(ElementRef)
{
    co_return std::nullopt;
}

QCoro::Task<Accessibility::TextPlace> Accessibility::textPlace(ElementRef element, TextRange range, bool withView)
{
    TextPlace place;
    QCoro::Task<std::optional<QString>> reading = textIn(element, range);
    place.text = co_await reading;
    QCoro::Task<std::optional<QRectF>> bounding = textBounds(element, range);
    place.bounds = co_await bounding;
    if (withView) {
        QCoro::Task<std::optional<QRectF>> viewing = visibleArea(element);
        place.view = co_await viewing;
    }
    co_return place;
}

QCoro::Task<ElementRef> Accessibility::selectionHolder(ElementRef)
{
    co_return ElementRef();
}

QCoro::Task<ElementRef> Accessibility::webDocumentOf(ElementRef)
{
    co_return ElementRef();
}

QCoro::Task<ElementRef> Accessibility::webDocumentIn(qint64)
{
    co_return ElementRef();
}

QCoro::Task<QList<Accessibility::PageText>> Accessibility::pageTextsHolding(ElementRef, QString, int)
{
    co_return QList<PageText>();
}

QCoro::Task<QList<Accessibility::EnclosingText>> Accessibility::enclosingTexts(ElementRef, int, qint64)
{
    co_return QList<EnclosingText>();
}

QCoro::Task<bool> Accessibility::isPlainText(ElementRef)
{
    co_return false;
}

QCoro::Task<bool> Accessibility::scrollIntoView(ElementRef, TextRange)
{
    co_return false;
}
