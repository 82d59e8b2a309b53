#include "chat/InlineMarkdown.h"

#include <QStringList>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <mutex>

namespace inlinemarkdown {

namespace {

// Put before every line, so that nothing at a line's start reads as block
// syntax; taken out of the text again.
constexpr char16_t kLineGuard = u'\u2000';

struct InlineStyle {
    bool strong = false;
    bool emphasis = false;
    bool strikethrough = false;
    QString link;
};

bool isWebLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void appendRun(QList<InlineRun> &runs, QString text, const InlineStyle &style, bool code)
{
    text.remove(QChar(kLineGuard));
    if (text.isEmpty())
        return;
    InlineRun run{text, style.strong, style.emphasis, code, style.strikethrough, style.link};
    if (!runs.isEmpty()) {
        InlineRun &last = runs.last();
        if (last.strong == run.strong && last.emphasis == run.emphasis && last.code == run.code
            && last.strikethrough == run.strikethrough && last.link == run.link) {
            last.text += run.text;
            return;
        }
    }
    runs.append(run);
}

// False: something that is not shown as inline text.
bool collect(cmark_node *node, InlineStyle style, QList<InlineRun> &runs)
{
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        const cmark_node_type type = cmark_node_get_type(child);
        const char *literal = cmark_node_get_literal(child);
        const QString text = literal ? QString::fromUtf8(literal) : QString();
        switch (type) {
        case CMARK_NODE_TEXT:
            appendRun(runs, text, style, false);
            break;
        case CMARK_NODE_CODE:
            appendRun(runs, text, style, true);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            appendRun(runs, QStringLiteral("\n"), style, false);
            break;
        case CMARK_NODE_EMPH: {
            InlineStyle inner = style;
            inner.emphasis = true;
            if (!collect(child, inner, runs))
                return false;
            break;
        }
        case CMARK_NODE_STRONG: {
            InlineStyle inner = style;
            inner.strong = true;
            if (!collect(child, inner, runs))
                return false;
            break;
        }
        case CMARK_NODE_LINK: {
            InlineStyle inner = style;
            const char *url = cmark_node_get_url(child);
            const QString address = url ? QString::fromUtf8(url) : QString();
            // A link elsewhere than the web is its text alone.
            inner.link = isWebLink(address) ? address : QString();
            if (!collect(child, inner, runs))
                return false;
            break;
        }
        default:
            if (std::strcmp(cmark_node_get_type_string(child), "strikethrough") == 0) {
                InlineStyle inner = style;
                inner.strikethrough = true;
                if (!collect(child, inner, runs))
                    return false;
                break;
            }
            return false; // raw HTML, an image, a footnote …
        }
    }
    return true;
}

// True when the parse could only give the text back as one plain run:
// nothing in it starts an inline construct (emphasis, code, strikethrough,
// links and images, HTML, entities, escapes), no line ends in blanks (which
// the parse drops or turns into a line break) and no control character
// other than a line break or a tab. Every line starts with the guard, so
// nothing reads as block syntax either.
bool isPlainText(QStringView text)
{
    char16_t previous = u'\n';
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'*':
        case u'_':
        case u'`':
        case u'~':
        case u'[':
        case u']':
        case u'<':
        case u'&':
        case u'\\':
            return false;
        case u'\n':
            if (previous == u' ' || previous == u'\t')
                return false;
            break;
        default:
            if (u < 0x20 && u != u'\t')
                return false;
        }
        previous = u;
    }
    return previous != u' ' && previous != u'\t' && text.isValidUtf16();
}

} // namespace

std::optional<QList<InlineRun>> parse(const QString &text)
{
    if (isPlainText(text)) {
        QList<InlineRun> runs;
        appendRun(runs, text, InlineStyle{}, false);
        return runs;
    }
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(QChar(kLineGuard));
    const QByteArray guarded = lines.join(QLatin1Char('\n')).toUtf8();

    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension *strike = cmark_find_syntax_extension("strikethrough"))
        cmark_parser_attach_syntax_extension(parser, strike);
    cmark_parser_feed(parser, guarded.constData(), size_t(guarded.size()));
    cmark_node *document = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    if (!document)
        return std::nullopt;

    std::optional<QList<InlineRun>> result;
    cmark_node *paragraph = cmark_node_first_child(document);
    if (paragraph && !cmark_node_next(paragraph) && cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH) {
        QList<InlineRun> runs;
        if (collect(paragraph, InlineStyle{}, runs))
            result = runs;
    }
    cmark_node_free(document);
    return result;
}

} // namespace inlinemarkdown
