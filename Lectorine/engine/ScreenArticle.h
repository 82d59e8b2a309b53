#pragma once
// The article of the web page in a browser's focused window, found through
// the browser's accessibility tree: the largest web document of the window,
// inside it the element the page marks as its article (or, failing that,
// its main landmark) with the most words, provided it has more than 100. A
// found article is turned into the text to read, from its start, or from its
// first visible line when the reader has scrolled into it.
//
// Every search is bounded: the window walk takes at most 800 elements and 15
// levels, at most 60 candidates are kept, word counting stops after 0.5 s,
// and a page examined less than 15 s ago is answered from a one-entry cache.
// Runs inside one accessibility walk (Accessibility::readTree), one call at
// a time; the cache has no lock.

#include "platform/desktop/AccessibleTree.h"

#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class Clock;

class ScreenArticle {
public:
    static constexpr int kMostWalked = 800;
    static constexpr int kDeepestWalk = 15;
    static constexpr int kMostCandidates = 60;
    static constexpr int kMostArticleNodes = 5000;
    static constexpr qint64 kCountingBudgetMs = 500;
    static constexpr qint64 kCacheMs = 15'000;
    static constexpr int kFewestWords = 101;
    static constexpr double kScrolledIntoPoints = 20;
    static constexpr double kShortestLine = 8;

    struct Found {
        QString page; // the page's address, else the window's title, else ""
        int words = 0;
        QRectF view; // the visible part of the page, on screen
        NodeRef article;
        NodeRef web;
    };
    // The article's text to read and where in it the reading starts.
    struct Text {
        QString text;
        int start = 0;
    };

    explicit ScreenArticle(Clock &clock);

    // Whether a desktop application (its executable's or desktop file's
    // name, any case) is a browser in which articles are looked for.
    static bool isBrowser(const QString &application);

    std::optional<Found> find(AccessibleTree &tree, qint64 pid);
    // Empties the cache, finds the article and gives its text from its first
    // line, or from the first visible one when its top is scrolled out of
    // view by more than 20 points; none without an article or text.
    std::optional<Text> selection(AccessibleTree &tree, qint64 pid);

    void clearCache() { m_cache.reset(); }

private:
    struct Cached {
        QString page;
        NodeRef element;
        int words = 0;
        qint64 storedMs = 0;
    };

    Clock &m_clock;
    std::optional<Cached> m_cache;
};
