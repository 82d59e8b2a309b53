#include "Lectorine/interface/ScreenSelectionReader.h"

#include "Lectorine/interface/SelectionCopy.h"
#include "Lectorine/interface/core/ScreenWords.h"

namespace {
// A text of nothing but white space and child objects' placeholders.
bool isBlankOnceReplaced(const QString &text)
{
    return screenwords::isBlank(QString(text).replace(QChar(0xFFFC), QLatin1Char(' ')));
}
} // namespace

ScreenSelectionReader::ScreenSelectionReader(Accessibility &accessibility, Primary primarySelection,
                                             SelectionCopy *copy)
    : m_accessibility(accessibility), m_primary(std::move(primarySelection)), m_copy(copy)
{}

QCoro::Task<std::optional<ScreenSelection>> ScreenSelectionReader::read(qint64 pid, bool primaryFallback)
{
    std::optional<ScreenSelection> found;
    m_copyFailed = false;
    // A copy only where the accessibility service could not tell what is
    // selected: never in a password field, nor where it says nothing is.
    bool mayCopy = true;
    QString role;
    const std::optional<FocusedElement> focused = co_await m_accessibility.focusedElement(pid, kTimeoutMs);
    if (focused && focused->element) {
        const ElementState state = co_await m_accessibility.state(focused->element, ElementState::Detail::Text,
                                                                  kTimeoutMs);
        role = state.role;
        mayCopy = !state.secure && !state.selection;
        if (state.exists && !state.secure) {
            ElementRef element = focused->element;
            std::optional<TextRange> range = state.selection;
            std::optional<QString> text = co_await m_accessibility.selectedText(element);
            // Only a child object's placeholder: the text is the child's.
            if (text && text->contains(QChar(0xFFFC)) && isBlankOnceReplaced(*text)) {
                QCoro::Task<ElementRef> finding = m_accessibility.selectionHolder(element);
                const ElementRef holder = co_await finding;
                text.reset();
                if (holder) {
                    const ElementState inner = co_await m_accessibility.state(holder, ElementState::Detail::Text,
                                                                              kTimeoutMs);
                    if (inner.exists && !inner.secure) {
                        element = holder;
                        range = inner.selection;
                        text = co_await m_accessibility.selectedText(holder);
                    }
                }
                // The PRIMARY selection (or the copy) may still hold it.
                if (!text)
                    mayCopy = true;
            }
            if (text && !isBlankOnceReplaced(*text)) {
                text->replace(QChar(0xFFFC), QLatin1Char(' '));
                found = ScreenSelection{*text, element, range, std::nullopt};
            }
        }
    }
    if (!found && primaryFallback && m_primary) {
        const std::optional<QString> primary = m_primary(pid);
        if (primary && !screenwords::isBlank(*primary))
            found = ScreenSelection{*primary, nullptr, std::nullopt, std::nullopt};
    }
    if (!found && primaryFallback && m_copy && mayCopy) {
        QCoro::Task<std::optional<QString>> copying = m_copy->copy(pid, role);
        const std::optional<QString> copied = co_await copying;
        if (copied)
            found = ScreenSelection{*copied, nullptr, std::nullopt, std::nullopt};
        else
            m_copyFailed = m_copy->keySent();
    }
    co_return found;
}

QCoro::Task<ScreenSelectionReader::Probe> ScreenSelectionReader::probe(qint64 pid)
{
    Probe found;
    const std::optional<FocusedElement> focused = co_await m_accessibility.focusedElement(pid, kTimeoutMs);
    if (!focused || !focused->element)
        co_return found;
    const ElementState state = co_await m_accessibility.state(focused->element, ElementState::Detail::Text, kTimeoutMs);
    if (!state.exists || state.secure)
        co_return found;
    ElementRef element = focused->element;
    std::optional<TextRange> range = state.selection;
    std::optional<QString> text = co_await m_accessibility.selectedText(element);
    if (text && text->contains(QChar(0xFFFC)) && isBlankOnceReplaced(*text)) {
        QCoro::Task<ElementRef> finding = m_accessibility.selectionHolder(element);
        const ElementRef holder = co_await finding;
        if (!holder)
            co_return found;
        const ElementState inner = co_await m_accessibility.state(holder, ElementState::Detail::Text, kTimeoutMs);
        if (!inner.exists || inner.secure)
            co_return found;
        element = holder;
        range = inner.selection;
        text = co_await m_accessibility.selectedText(holder);
    }
    if (!text)
        co_return found;
    found.text = *text;
    found.words = int(screenwords::ranges(QString(*text).replace(QChar(0xFFFC), QLatin1Char(' '))).size());
    found.element = element;
    found.range = range;
    if (found.words > 0 && range && range->length > 0) {
        QCoro::Task<std::optional<QRectF>> bounding = m_accessibility.textBounds(element, *range);
        found.bounds = co_await bounding;
    }
    co_return found;
}

QCoro::Task<bool> ScreenSelectionReader::collapse(ScreenSelection selection)
{
    if (!selection.element || !selection.range)
        co_return false;
    QCoro::Task<bool> setting = m_accessibility.setSelection(selection.element,
                                                             TextRange{selection.range->location, 0});
    co_return co_await setting;
}
