#pragma once
// The accessibility service of the desktop: the focused element of another
// application, its text, caret and selection, and the few writes that insert
// text into it.
//
// Implementations: memory/MemoryAccessibility (a simulated desktop for tests
// and headless runs), linux/LinuxAccessibility (AT-SPI 2; every call runs on
// its own worker thread and resumes the caller on the main thread) and
// UnavailableAccessibility (no accessibility bus: nothing is trusted).
//
// Text positions are UTF-16 units of the element's text.

#include <QCoro/QCoroTask>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessibleTree;

// One element of another application's accessibility tree. Compared with
// sameAs(); held by shared pointer so a remembered element outlives the read
// that found it.
class AccessibleElement {
public:
    virtual ~AccessibleElement() = default;
    virtual bool sameAs(const AccessibleElement &other) const = 0;
};
using ElementRef = std::shared_ptr<const AccessibleElement>;

inline bool sameElement(const ElementRef &a, const ElementRef &b)
{
    if (!a || !b)
        return !a && !b;
    return a == b || a->sameAs(*b);
}

struct TextRange {
    qint64 location = 0;
    qint64 length = 0;
    bool operator==(const TextRange &) const = default;
};

// What one read of an element found. An element that no longer exists (or
// did not answer in time) has exists false and nothing else set.
struct ElementState {
    enum class Detail { Text, Full };

    bool exists = false;
    qint64 pid = 0;
    QString role; // the toolkit's role name ("text", "password text", "push button" …)
    bool secure = false; // a password field
    bool textRole = false; // a text field, text area, entry or combo box
    bool selectionWritable = false; // editable text whose selection can be replaced
    std::optional<bool> enabled;
    bool inWebContent = false; // inside a web document
    std::optional<bool> focused; // it says it has the focus (none: not read)
    std::optional<QString> value;
    std::optional<TextRange> selection;
    // Full detail only: the top-level window holding the element, and its description.
    ElementRef window;
    QString roleDescription;
    QString label;
    QString placeholder;
    QString help;
    QString identifier;
};

struct FocusedElement {
    ElementRef element;
    ElementRef focusedWindow; // the application's active window, when known
};

// One reading of an application's focus: whether it is on the accessibility
// bus, its focused element and that element's state.
struct FocusedReading {
    bool exposed = false;
    std::optional<FocusedElement> focused;
    ElementState state; // of the focused element; exists false without one
    bool full = false; // the state was read in full (ElementState::Detail::Full)
};

class Accessibility {
public:
    virtual ~Accessibility() = default;

    // The accessibility service answers (the stand-in of the platform's trust).
    virtual bool isTrusted() const = 0;
    // Asks applications to expose their accessibility tree. Returns 0 when the
    // request was made, else an error number.
    virtual int requestTree(qint64 pid) = 0;
    // The user's own request that applications expose their trees (the
    // settings' button): made each time it is asked, also after an earlier
    // request was made or the desktop's switch was turned off since.
    virtual int requestTreesAgain() { return requestTree(0); }

    // Whether the application `pid` is on the accessibility bus at all: one
    // that is not (a toolkit without it, a terminal) answers nothing about
    // its fields, though its active window may well hold one.
    virtual QCoro::Task<bool> exposesApplication(qint64 pid) = 0;
    // The element of the application `pid` that has the keyboard focus.
    virtual QCoro::Task<std::optional<FocusedElement>> focusedElement(qint64 pid, int timeoutMs) = 0;
    virtual QCoro::Task<ElementState> state(ElementRef element, ElementState::Detail detail, int timeoutMs) = 0;
    // An editable text element of the application `pid`'s active window that
    // says it is focused, searched for (bounded) when the focused element is
    // not a field: a toolkit may announce a container as focused after the
    // field inside or beside it that keeps the caret (an office document's
    // window as it comes to the front). None when no such element says so.
    virtual QCoro::Task<std::optional<FocusedElement>> focusedTextField(qint64 pid, int timeoutMs);
    // The focused element of the application `pid` with its state, in one
    // reading: in full when it is a text field other than `known` (an
    // element read before), else its text part only. An implementation that
    // talks to other processes makes it one exchange where it can.
    virtual QCoro::Task<FocusedReading> readFocused(qint64 pid, ElementRef known, int timeoutMs);
    // Whether a reading of an element other than the one known is worth
    // completing in full: an enabled text field that is not a password field.
    static bool wantsFullReading(const ElementState &text)
    {
        return text.exists && !text.secure && (text.selectionWritable || text.textRole) && text.enabled.value_or(true);
    }
    // Replaces the selected text (or inserts at the caret) with `text`.
    virtual QCoro::Task<bool> replaceSelection(ElementRef element, QString text) = 0;
    virtual QCoro::Task<bool> setSelection(ElementRef element, TextRange range) = 0;
    // Gives the element the keyboard focus.
    virtual QCoro::Task<bool> focus(ElementRef element) = 0;
    // The text selected in the element, or none.
    virtual QCoro::Task<std::optional<QString>> selectedText(ElementRef element) = 0;
    // The address of the web page that holds the element (the nearest web
    // document above it), or none.
    virtual QCoro::Task<std::optional<QString>> documentURL(ElementRef element) = 0;

    // The text of a range of the element's text; none when it cannot be
    // read (or the range lies beyond its end). Never a password field's.
    virtual QCoro::Task<std::optional<QString>> textIn(ElementRef element, TextRange range);
    // Where a range of the element's text shows on screen (y down from the
    // top of the primary screen); none when the toolkit gives no box for it.
    virtual QCoro::Task<std::optional<QRectF>> textBounds(ElementRef element, TextRange range);
    // The part of the screen the element's text can show in: its frame cut by
    // the frames of the scroll panes, documents and window around it; none
    // when no frame can be read.
    virtual QCoro::Task<std::optional<QRectF>> visibleArea(ElementRef element);
    // The text of a range of the element's text and where it shows, and
    // with `withView` the element's visible area (as visibleArea()), in one
    // call: an implementation that talks to another process asks them in one
    // exchange. Each part is none where its own call gives none.
    struct TextPlace {
        std::optional<QString> text;
        std::optional<QRectF> bounds;
        std::optional<QRectF> view;
    };
    virtual QCoro::Task<TextPlace> textPlace(ElementRef element, TextRange range, bool withView);
    // The web document at or above the element (the nearest), or none.
    virtual QCoro::Task<ElementRef> webDocumentOf(ElementRef element);
    // The web document that shows in the application's active window (a
    // browser's page), or none.
    virtual QCoro::Task<ElementRef> webDocumentIn(qint64 pid);
    // Where the element's selection is one child object's placeholder
    // (U+FFFC, as a web document reports a paragraph selected with the
    // mouse), the child that holds it, followed down a few levels to the
    // first whose own selection is text; none otherwise.
    virtual QCoro::Task<ElementRef> selectionHolder(ElementRef element);
    // One text of a web document: an element holding text of its own (a
    // paragraph, heading, cell, link …) and that text, with U+FFFC where a
    // child object (a link, an image) stands in it.
    struct PageText {
        ElementRef element;
        QString text;
    };
    // The texts of the web document `page` that hold `needle` (literally),
    // in the document's order, at most `limit`; empty when the document
    // cannot be searched.
    virtual QCoro::Task<QList<PageText>> pageTextsHolding(ElementRef page, QString needle, int limit);
    // The text around the element, one entry for each ancestor in turn (at
    // most `levels`): the ancestor's text with each child object's text in
    // place of its U+FFFC, and where the element's own text begins in it.
    // The climb stops below the web document, at an ancestor whose text
    // cannot be read, and at one of `maxUnits` units or more.
    struct EnclosingText {
        QString text;
        qint64 offset = 0;
    };
    virtual QCoro::Task<QList<EnclosingText>> enclosingTexts(ElementRef element, int levels, qint64 maxUnits);
    // Whether a click on the element cannot set anything off: it lies in a
    // web document with no link, button, field or other control on the way
    // up, and neither it nor its three nearest ancestors can be pressed.
    virtual QCoro::Task<bool> isPlainText(ElementRef element);
    // Asks the element to scroll the range into view. False when it cannot.
    virtual QCoro::Task<bool> scrollIntoView(ElementRef element, TextRange range);

    // Runs a walk over the accessibility trees on the service's own thread
    // and waits for it: never call it on the GUI thread. Returns false (and
    // runs nothing) when the service does not answer.
    virtual bool readTree(const std::function<void(AccessibleTree &)> &walk)
    {
        (void)walk;
        return false;
    }
};

class UnavailableAccessibility : public Accessibility {
public:
    bool isTrusted() const override { return false; }
    int requestTree(qint64) override { return -1; }
    QCoro::Task<bool> exposesApplication(qint64) override;
    QCoro::Task<std::optional<FocusedElement>> focusedElement(qint64, int) override;
    QCoro::Task<ElementState> state(ElementRef, ElementState::Detail, int) override;
    QCoro::Task<bool> replaceSelection(ElementRef, QString) override;
    QCoro::Task<bool> setSelection(ElementRef, TextRange) override;
    QCoro::Task<bool> focus(ElementRef) override;
    QCoro::Task<std::optional<QString>> selectedText(ElementRef) override;
    QCoro::Task<std::optional<QString>> documentURL(ElementRef) override;
};
