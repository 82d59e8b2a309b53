#pragma once
// Reads the text selected in another application: first through the
// accessibility service (the focused element of the process; never a password
// field; where that element's selection is only the placeholder of a child
// object, as a web document's is for a paragraph selected with the mouse, the
// child that holds it), else — only when asked from the hot key — the
// desktop's PRIMARY selection, which every X11 application sets as the user
// selects (asked with the process: only its own counts), and last
// the application's own copy (SelectionCopy: never into a terminal or a
// password field, nor where the accessibility service told that nothing is
// selected).

#include "Lectorine/interface/ScreenSelection.h"

#include <QCoro/QCoroTask>

#include <functional>

class SelectionCopy;

class ScreenSelectionReader {
public:
    static constexpr int kTimeoutMs = 800;

    // copy: none, nothing is copied.
    using Primary = std::function<std::optional<QString>(qint64 pid)>;
    ScreenSelectionReader(Accessibility &accessibility, Primary primarySelection, SelectionCopy *copy = nullptr);

    // None when nothing but white space is selected.
    QCoro::Task<std::optional<ScreenSelection>> read(qint64 pid, bool primaryFallback);
    // Whether the last read() that found nothing had the application copy
    // its selection (and nothing came of it).
    bool lastCopyFailed() const { return m_copyFailed; }
    // What is selected now in the application `pid`, counted: its words,
    // where it is on screen, its element and range there. Nothing is taken
    // from a password field.
    struct Probe {
        int words = 0;
        QString text;
        std::optional<QRectF> bounds;
        ElementRef element;
        std::optional<TextRange> range;
    };
    QCoro::Task<Probe> probe(qint64 pid);
    // Drops the selection in its element (an empty range at its start), so
    // the spoken word's mark is not hidden under it; true when accepted.
    QCoro::Task<bool> collapse(ScreenSelection selection);

private:
    Accessibility &m_accessibility;
    Primary m_primary;
    SelectionCopy *m_copy = nullptr;
    bool m_copyFailed = false;
};
