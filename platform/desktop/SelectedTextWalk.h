#pragma once
// Where the text a user selected in another application is found: in the
// element itself, else in the nearest of it and its ancestors (40 elements in
// all) that holds a selection, never above the page's web document (a
// browser's selection is often held by the text around the focused element).

#include <QString>

#include <optional>

namespace selectedtextwalk {

inline constexpr int kMostElements = 40;

// Whether a selection counts: something other than white space.
inline bool isSelection(const QString &text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// selection(e): the text selected in e, or none; isWebDocument(e): whether e is
// a web page's document; parent(e): e's parent, or none. The selection found
// is returned untrimmed.
template<typename Element, typename Selection, typename IsWebDocument, typename Parent>
std::optional<QString> find(Element start, Selection selection, IsWebDocument isWebDocument, Parent parent)
{
    std::optional<Element> current = start;
    for (int i = 0; current && i < kMostElements; ++i) {
        if (const std::optional<QString> s = selection(*current); s && isSelection(*s))
            return s;
        if (isWebDocument(*current))
            return std::nullopt;
        current = parent(*current);
    }
    return std::nullopt;
}

} // namespace selectedtextwalk
