#include "Lectorine/interface/ScreenSelectionReader.h"

#include "Lectorine/interface/SelectionCopy.h"
#include "Lectorine/interface/core/ScreenWords.h"

ScreenSelectionReader::ScreenSelectionReader(Accessibility &accessibility,
                                             std::function<std::optional<QString>()> primarySelection,
                                             SelectionCopy *copy)
    : m_accessibility(accessibility), m_primary(std::move(primarySelection)), m_copy(copy)
{}

QCoro::Task<std::optional<ScreenSelection>> ScreenSelectionReader::read(qint64 pid, bool primaryFallback)
{
    std::optional<ScreenSelection> found;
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
            std::optional<QString> text = co_await m_accessibility.selectedText(focused->element);
            if (text && !screenwords::isBlank(*text)) {
                text->replace(QChar(0xFFFC), QLatin1Char(' '));
                found = ScreenSelection{*text, focused->element, state.selection, std::nullopt};
            }
        }
    }
    if (!found && primaryFallback && m_primary) {
        const std::optional<QString> primary = m_primary();
        if (primary && !screenwords::isBlank(*primary))
            found = ScreenSelection{*primary, nullptr, std::nullopt, std::nullopt};
    }
    if (!found && primaryFallback && m_copy && mayCopy) {
        QCoro::Task<std::optional<QString>> copying = m_copy->copy(pid, role);
        const std::optional<QString> copied = co_await copying;
        if (copied)
            found = ScreenSelection{*copied, nullptr, std::nullopt, std::nullopt};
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
    const std::optional<QString> text = co_await m_accessibility.selectedText(focused->element);
    if (!text)
        co_return found;
    found.text = *text;
    found.words = int(screenwords::ranges(*text).size());
    found.element = focused->element;
    found.range = state.selection;
    if (found.words > 0 && state.selection && state.selection->length > 0) {
        QCoro::Task<std::optional<QRectF>> bounding = m_accessibility.textBounds(focused->element, *state.selection);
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
