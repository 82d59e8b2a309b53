#include "Lectorine/engine/ScreenArticle.h"

#include "Lectorine/interface/core/ScreenWords.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QSet>

#include <deque>

namespace {

const QString kRole = QStringLiteral("AXRole");
const QString kSubrole = QStringLiteral("AXSubrole");
const QString kValue = QStringLiteral("AXValue");
constexpr QChar kEmbeddedObject(0xFFFC);
constexpr int kDeepestArticle = 64;

// Elements whose text stands as a block of its own: a line break keeps their
// words apart from their neighbours'.
bool isBlock(const std::optional<QString> &role)
{
    static const QSet<QString> blocks{QStringLiteral("AXParagraph"), QStringLiteral("AXHeading"),
                                      QStringLiteral("AXGroup"),     QStringLiteral("AXList"),
                                      QStringLiteral("AXDocument"),  QStringLiteral("AXTable")};
    return role && blocks.contains(*role);
}

// The text of an element and its descendants as the page shows it: an
// element's own text with each embedded object replaced by that child's
// text, or, without text of its own, its children's texts one per line.
// Remembers where each element with words of its own starts.
class ArticleTextWalk {
public:
    explicit ArticleTextWalk(AccessibleTree &tree) : m_tree(tree) {}

    QString text(const NodeRef &node)
    {
        QString out;
        append(node, 0, out);
        return out;
    }
    // Elements with words of their own, in the page's order, with the offset
    // of their text.
    const QList<std::pair<NodeRef, int>> &lines() const { return m_lines; }

private:
    void separate(QString &out) const
    {
        if (!out.isEmpty() && !out.back().isSpace())
            out.append(QLatin1Char('\n'));
    }

    void append(const NodeRef &node, int depth, QString &out)
    {
        if (!node || depth > kDeepestArticle || ++m_visited > ScreenArticle::kMostArticleNodes || m_tree.stalled())
            return;
        const std::optional<QString> value = m_tree.text(node, kValue);
        const QList<NodeRef> children = m_tree.children(node).value_or(QList<NodeRef>());
        if (!value || value->isEmpty()) {
            for (const NodeRef &child : children) {
                separate(out);
                append(child, depth + 1, out);
            }
            return;
        }
        const bool block = depth > 0 && isBlock(m_tree.text(node, kRole));
        if (block)
            separate(out);
        bool ownWords = false;
        int start = int(out.size());
        qsizetype child = 0;
        for (const QChar c : *value) {
            if (c == kEmbeddedObject) {
                if (child < children.size())
                    append(children.at(child++), depth + 1, out);
                continue;
            }
            if (!ownWords && !c.isSpace()) {
                ownWords = true;
                start = int(out.size());
            }
            out.append(c);
        }
        if (ownWords)
            m_lines.append({node, start});
        if (block)
            separate(out);
    }

    AccessibleTree &m_tree;
    int m_visited = 0;
    QList<std::pair<NodeRef, int>> m_lines;
};

// The largest web document below a window, breadth first; none when none
// was reached within the walk's bounds.
NodeRef largestWebArea(AccessibleTree &tree, const NodeRef &window)
{
    tree.prefetch({window}, {kRole, QStringLiteral("AXChildren"), QStringLiteral("AXFrame")},
                  ScreenArticle::kDeepestWalk, ScreenArticle::kMostWalked);
    std::deque<std::pair<NodeRef, int>> queue{{window, 0}};
    NodeRef best;
    double bestArea = -1;
    int taken = 0;
    while (!queue.empty() && taken < ScreenArticle::kMostWalked && !tree.stalled()) {
        const auto [node, depth] = queue.front();
        queue.pop_front();
        ++taken;
        if (tree.text(node, kRole) == QLatin1String("AXWebArea")) {
            const std::optional<QRectF> frame = tree.frame(node);
            const double area = frame ? frame->width() * frame->height() : 0;
            if (area > bestArea) {
                best = node;
                bestArea = area;
            }
            continue;
        }
        if (depth > ScreenArticle::kDeepestWalk - 1)
            continue;
        for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
            queue.emplace_back(child, depth + 1);
    }
    return best;
}

// The page's article elements, else its main landmarks, in the page's order.
QList<NodeRef> candidatesIn(AccessibleTree &tree, const NodeRef &web)
{
    tree.prefetch({web}, {kSubrole, QStringLiteral("AXChildren")}, kDeepestArticle, ScreenArticle::kMostArticleNodes);
    QList<NodeRef> articles;
    QList<NodeRef> mains;
    std::vector<std::pair<NodeRef, int>> stack;
    for (const NodeRef &child : tree.children(web).value_or(QList<NodeRef>()))
        stack.emplace_back(child, 1);
    std::reverse(stack.begin(), stack.end());
    int visited = 0;
    while (!stack.empty() && visited < ScreenArticle::kMostArticleNodes && !tree.stalled()
           && articles.size() < ScreenArticle::kMostCandidates) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        ++visited;
        const std::optional<QString> subrole = tree.text(node, kSubrole);
        if (subrole == QLatin1String("AXDocumentArticle"))
            articles.append(node);
        else if (subrole == QLatin1String("AXLandmarkMain") && mains.size() < ScreenArticle::kMostCandidates)
            mains.append(node);
        if (depth >= kDeepestArticle)
            continue;
        const QList<NodeRef> children = tree.children(node).value_or(QList<NodeRef>());
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
    return articles.isEmpty() ? mains : articles;
}

} // namespace

ScreenArticle::ScreenArticle(Clock &clock) : m_clock(clock) {}

bool ScreenArticle::isBrowser(const QString &application)
{
    static const QSet<QString> browsers{QStringLiteral("firefox"),
                                        QStringLiteral("firefox-esr"),
                                        QStringLiteral("chromium"),
                                        QStringLiteral("google-chrome"),
                                        QStringLiteral("google-chrome-beta"),
                                        QStringLiteral("google-chrome-unstable"),
                                        QStringLiteral("microsoft-edge"),
                                        QStringLiteral("microsoft-edge-beta"),
                                        QStringLiteral("microsoft-edge-dev"),
                                        QStringLiteral("msedge"),
                                        QStringLiteral("brave-browser"),
                                        QStringLiteral("brave"),
                                        QStringLiteral("vivaldi"),
                                        QStringLiteral("vivaldi-stable"),
                                        QStringLiteral("opera"),
                                        QStringLiteral("epiphany"),
                                        QStringLiteral("org.gnome.epiphany")};
    QString name = QFileInfo(application.trimmed()).fileName().toLower();
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return browsers.contains(name);
}

std::optional<ScreenArticle::Found> ScreenArticle::find(AccessibleTree &tree, qint64 pid)
{
    const NodeRef window = tree.focusedWindow(pid);
    if (!window)
        return std::nullopt;
    const NodeRef web = largestWebArea(tree, window);
    if (!web)
        return std::nullopt;
    const std::optional<QRectF> webFrame = tree.frame(web);
    if (!webFrame)
        return std::nullopt;
    QRectF view = *webFrame;
    if (const std::optional<QRectF> windowFrame = tree.frame(window))
        view = webFrame->intersected(*windowFrame);

    QString page = tree.text(web, QStringLiteral("AXURL")).value_or(QString());
    if (page.isEmpty())
        page = tree.text(window, QStringLiteral("AXTitle")).value_or(QString());

    const qint64 now = m_clock.monotonicMs();
    if (m_cache && m_cache->page == page && now - m_cache->storedMs < kCacheMs) {
        if (m_cache->words < kFewestWords)
            return std::nullopt;
        return Found{page, m_cache->words, view, m_cache->element, web};
    }

    const QList<NodeRef> candidates = candidatesIn(tree, web);
    const qint64 deadline = m_clock.monotonicMs() + kCountingBudgetMs;
    NodeRef best;
    int bestWords = 0;
    for (const NodeRef &candidate : candidates) {
        if (m_clock.monotonicMs() > deadline || tree.stalled())
            return std::nullopt; // cut off: the cache stays as it was
        ArticleTextWalk walk(tree);
        const int words = int(screenwords::ranges(walk.text(candidate)).size());
        if (words > bestWords) {
            best = candidate;
            bestWords = words;
        }
    }
    if (!best || bestWords < kFewestWords) {
        m_cache = Cached{page, web, 0, now};
        return std::nullopt;
    }
    m_cache = Cached{page, best, bestWords, now};
    return Found{page, bestWords, view, best, web};
}

std::optional<ScreenArticle::Text> ScreenArticle::selection(AccessibleTree &tree, qint64 pid)
{
    m_cache.reset();
    const std::optional<Found> found = find(tree, pid);
    if (!found)
        return std::nullopt;
    ArticleTextWalk walk(tree);
    const QString text = walk.text(found->article);
    if (screenwords::isBlank(text))
        return std::nullopt;
    int start = 0;
    const std::optional<QRectF> articleFrame = tree.frame(found->article);
    if (articleFrame && articleFrame->top() < found->view.top() - kScrolledIntoPoints) {
        // The reader has scrolled into the article: its first visible line.
        for (const auto &[node, offset] : walk.lines()) {
            const std::optional<QRectF> frame = tree.frame(node);
            if (!frame || frame->height() <= kShortestLine || frame->top() < found->view.top()
                || frame->bottom() > found->view.bottom())
                continue;
            start = offset;
            break;
        }
    }
    return Text{text, start};
}
