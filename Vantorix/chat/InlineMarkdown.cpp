#include "chat/InlineMarkdown.h"

#include "chat/ChatLogging.h"

#include "platform/linux/SonameLibrary.h"

#include <QStringList>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>

namespace inlinemarkdown {

namespace {

// The markdown library (and its extensions, for strikethrough) is opened at
// the first text with markup, not at the program's start; its functions
// are resolved into one table. Without it every text is shown as written.
#define VANTORIX_CMARK_FUNCTIONS(X)                                                                                    \
    X(core, cmark_parser_new)                                                                                          \
    X(core, cmark_parser_free)                                                                                         \
    X(core, cmark_parser_feed)                                                                                         \
    X(core, cmark_parser_finish)                                                                                       \
    X(core, cmark_parser_attach_syntax_extension)                                                                      \
    X(core, cmark_find_syntax_extension)                                                                               \
    X(core, cmark_node_next)                                                                                           \
    X(core, cmark_node_get_type)                                                                                       \
    X(core, cmark_node_first_child)                                                                                    \
    X(core, cmark_node_get_url)                                                                                        \
    X(core, cmark_node_get_type_string)                                                                                \
    X(core, cmark_node_get_literal)                                                                                    \
    X(core, cmark_node_free)                                                                                           \
    X(extensions, cmark_gfm_core_extensions_ensure_registered)

struct CmarkLibrary {
#define VANTORIX_CMARK_MEMBER(lib, name) decltype(&::name) name = nullptr;
    VANTORIX_CMARK_FUNCTIONS(VANTORIX_CMARK_MEMBER)
#undef VANTORIX_CMARK_MEMBER
    bool loaded = false;
};

CmarkLibrary openCmark()
{
    CmarkLibrary c;
    // The sonames the build linked against before (CMake reads them).
    const QString what = QStringLiteral("the markdown library");
    SonameLibrary core(VANTORIX_CMARK_SONAME, what);
    SonameLibrary extensions(VANTORIX_CMARK_EXTENSIONS_SONAME, what);
#define VANTORIX_CMARK_RESOLVE(lib, name) lib.resolve(c.name, #name);
    VANTORIX_CMARK_FUNCTIONS(VANTORIX_CMARK_RESOLVE)
#undef VANTORIX_CMARK_RESOLVE
    c.loaded = core.complete() && extensions.complete();
    if (c.loaded)
        c.cmark_gfm_core_extensions_ensure_registered();
    else
        qCWarning(lcChat).noquote() << "[InlineMarkdown] texts are shown as written:"
                                    << (core.complete() ? extensions.error() : core.error());
    return c;
}

const CmarkLibrary &cmark()
{
    static const CmarkLibrary library = openCmark();
    return library;
}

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
    for (cmark_node *child = cmark().cmark_node_first_child(node); child; child = cmark().cmark_node_next(child)) {
        const cmark_node_type type = cmark().cmark_node_get_type(child);
        const char *literal = cmark().cmark_node_get_literal(child);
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
            const char *url = cmark().cmark_node_get_url(child);
            const QString address = url ? QString::fromUtf8(url) : QString();
            // A link elsewhere than the web is its text alone.
            inner.link = isWebLink(address) ? address : QString();
            if (!collect(child, inner, runs))
                return false;
            break;
        }
        default:
            if (std::strcmp(cmark().cmark_node_get_type_string(child), "strikethrough") == 0) {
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
    if (!cmark().loaded)
        return std::nullopt;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.prepend(QChar(kLineGuard));
    const QByteArray guarded = lines.join(QLatin1Char('\n')).toUtf8();

    cmark_parser *parser = cmark().cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension *strike = cmark().cmark_find_syntax_extension("strikethrough"))
        cmark().cmark_parser_attach_syntax_extension(parser, strike);
    cmark().cmark_parser_feed(parser, guarded.constData(), size_t(guarded.size()));
    cmark_node *document = cmark().cmark_parser_finish(parser);
    cmark().cmark_parser_free(parser);
    if (!document)
        return std::nullopt;

    std::optional<QList<InlineRun>> result;
    cmark_node *paragraph = cmark().cmark_node_first_child(document);
    if (paragraph && !cmark().cmark_node_next(paragraph)
        && cmark().cmark_node_get_type(paragraph) == CMARK_NODE_PARAGRAPH) {
        QList<InlineRun> runs;
        if (collect(paragraph, InlineStyle{}, runs))
            result = runs;
    }
    cmark().cmark_node_free(document);
    return result;
}

} // namespace inlinemarkdown
