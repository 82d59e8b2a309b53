#pragma once
// Inline markdown of one chat text block or table cell: emphasis, strong
// emphasis, code spans, strikethrough and http(s) links, with every space and
// line break kept as written and block syntax (headings, list markers,
// quotes) left as literal text. Anything else (a second paragraph, raw HTML,
// an image) gives none and the text is shown verbatim.

#include <QList>
#include <QString>
#include <optional>

struct InlineRun {
    QString text;
    bool strong = false;
    bool emphasis = false;
    bool code = false;
    bool strikethrough = false;
    QString link; // an http(s) address; empty: no link

    bool operator==(const InlineRun &) const = default;
};

namespace inlinemarkdown {

std::optional<QList<InlineRun>> parse(const QString &text);

} // namespace inlinemarkdown
