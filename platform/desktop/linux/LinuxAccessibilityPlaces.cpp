#include "platform/desktop/linux/LinuxAccessibility.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiElement.h"
#include "platform/desktop/linux/AtspiError.h"
#include "platform/desktop/linux/AtspiFieldCalls.h"
#include "platform/desktop/linux/AtspiFocusSearch.h"
#include "platform/desktop/linux/AtspiReads.h"
#include "platform/desktop/linux/AtspiWorkerCall.h"
#include "platform/desktop/linux/LinuxAccessibilityWorker.h"

#include <algorithm>
#include <vector>

// Where an element's text shows on screen, and scrolling it into view.

using namespace atspiaccess;

namespace {

constexpr char kComponentInterface[] = "org.a11y.atspi.Component";

// The element's ancestors that cut what of it shows (scroll panes, viewports,
// web documents, and the window, where the walk ends), nearest first, at most
// 40 steps up; each held. Parents and roles come from the library's cache
// once read.
std::vector<AtspiAccessible *> clipsOf(AtspiAccessible *a)
{
    std::vector<AtspiAccessible *> clips;
    AtspiAccessible *at = a;
    gobjectlibrary::ref(at);
    for (int step = 0; step < 40; ++step) {
        Error err;
        AtspiAccessible *parent = atspilibrary::functions().atspi_accessible_get_parent(at, &err);
        gobjectlibrary::functions().g_object_unref(at);
        at = parent;
        if (!parent || err)
            break;
        const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(parent, &err);
        if (err)
            break;
        const bool window = role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG;
        if (window || role == ATSPI_ROLE_SCROLL_PANE || role == ATSPI_ROLE_VIEWPORT
            || role == ATSPI_ROLE_DOCUMENT_WEB) {
            gobjectlibrary::ref(parent);
            clips.push_back(parent);
        }
        if (window)
            break;
    }
    if (at)
        gobjectlibrary::functions().g_object_unref(at);
    return clips;
}

// The frames of the element and its clips, asked in `calls`; the view is
// read from them once the calls ran.
struct ViewCalls {
    std::vector<AtspiAccessible *> clips;
    std::vector<int> frames; // the element's first

    // `known`: the element's clips as found before (taken, each held),
    // else they are looked for.
    ViewCalls(atspifield::Calls &calls, AtspiAccessible *a, const std::vector<AtspiAccessible *> *known = nullptr)
        : clips(known ? *known : clipsOf(a))
    {
        if (known)
            for (AtspiAccessible *clip : clips)
                gobjectlibrary::ref(clip);
        frames.push_back(calls.methodWithType(a, kComponentInterface, "GetExtents", ATSPI_COORD_TYPE_SCREEN));
        for (AtspiAccessible *clip : clips)
            frames.push_back(calls.methodWithType(clip, kComponentInterface, "GetExtents", ATSPI_COORD_TYPE_SCREEN));
    }
    ~ViewCalls()
    {
        for (AtspiAccessible *clip : clips)
            gobjectlibrary::functions().g_object_unref(clip);
    }
    ViewCalls(const ViewCalls &) = delete;
    ViewCalls &operator=(const ViewCalls &) = delete;

    // The element's frame (unless `ownFrame` is false) cut by every clip
    // that has one.
    std::optional<QRectF> view(const atspifield::Calls &calls, bool ownFrame) const
    {
        std::optional<QRectF> out;
        for (std::size_t i = ownFrame ? 0 : 1; i < frames.size(); ++i) {
            const int frame = frames.at(i);
            const std::optional<QRect> r = calls.boxOf(frame);
            if (!r || r->width() <= 0 || r->height() <= 0)
                continue;
            out = out ? out->intersected(QRectF(*r)) : QRectF(*r);
        }
        return out;
    }
};

// Whether the element's own frame bounds what of its text shows. A field
// keeps its text inside its frame and scrolls it there; a web page's text
// element (a paragraph, a heading, a list item) is as tall as all of its
// text, shown or not, and only the page's frame (the part of the page in
// view) and those around it say what shows.
bool ownFrameBoundsView(AtspiRole role, const std::vector<AtspiAccessible *> &clips)
{
    if (role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_PASSWORD_TEXT
        || role == ATSPI_ROLE_SPIN_BUTTON || role == ATSPI_ROLE_DOCUMENT_WEB)
        return true;
    for (AtspiAccessible *clip : clips) {
        Error err;
        if (atspilibrary::functions().atspi_accessible_get_role(clip, &err) == ATSPI_ROLE_DOCUMENT_WEB && !err)
            return false;
    }
    return true;
}

} // namespace

QCoro::Task<std::optional<QRectF>> LinuxAccessibility::visibleArea(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return std::nullopt;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QRectF>> call{
        m_worker,
        &m_home,
        [a, element]() -> std::optional<QRectF> {
            // Every frame in one exchange.
            atspifield::Calls calls(kCallTimeoutMs);
            const ViewCalls view(calls, a);
            calls.run();
            Error err;
            const AtspiRole role = atspilibrary::functions().atspi_accessible_get_role(a, &err);
            return view.view(calls, err || ownFrameBoundsView(role, view.clips));
        },
        {}};
    co_return co_await call;
}

QCoro::Task<Accessibility::TextPlace> LinuxAccessibility::textPlace(ElementRef element, TextRange range, bool withView)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length < 0)
        co_return TextPlace{};
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<TextPlace> call{
        m_worker,
        &m_home,
        [a, qt, range, withView, element]() -> TextPlace {
            TextPlace out;
            const auto *known = dynamic_cast<const AtspiElement *>(element.get());
            // A toolkit counting characters needs the text to turn UTF-16
            // units into its offsets; the range's text is then cut from it.
            std::optional<QString> whole;
            gint start = gint(range.location);
            gint end = gint(range.location + range.length);
            // A toolkit counting characters, over a text seen without
            // characters beyond 16 bits: its offsets are the units, and the
            // range's text is asked in the exchange like a Qt one's (a text
            // that gained such a character since reads wrong and is read
            // whole the next time).
            const bool asUnits = qt || known->unitsAreCharacters;
            if (!asUnits) {
                // Not even read from a password field.
                if (!known->role) {
                    Error err;
                    const AtspiRole read = atspilibrary::functions().atspi_accessible_get_role(a, &err);
                    if (err)
                        return out;
                    known->role = read;
                }
                if (*known->role == ATSPI_ROLE_PASSWORD_TEXT)
                    return out;
                AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(a);
                if (!text)
                    return out;
                bool ok = false;
                whole = textOf(text, &ok);
                gobjectlibrary::functions().g_object_unref(text);
                if (!ok)
                    return out;
                start = gint(fromUtf16(*whole, range.location, qt));
                end = gint(fromUtf16(*whole, range.location + range.length, qt));
                known->unitsAreCharacters = std::none_of(whole->cbegin(), whole->cend(),
                                                         [](QChar c) { return c.isSurrogate(); });
            }
            // The role the first time (a password field's text is never
            // kept), the text, its box and the frames around it in one
            // exchange.
            atspifield::Calls calls(kCallTimeoutMs);
            const int role = known->role ? -1 : calls.method(a, atspibus::kAccessible, "GetRole");
            const int piece = asUnits ? calls.method(a, atspifield::kTextInterface, "GetText", start, end) : -1;
            const int box = range.length > 0 ? calls.methodWithType(a, atspifield::kTextInterface, "GetRangeExtents",
                                                                    start, end, ATSPI_COORD_TYPE_SCREEN)
                                             : -1;
            std::optional<ViewCalls> view;
            if (withView) {
                // The element's place in its window is found once.
                if (!known->clips)
                    known->clips = clipsOf(a);
                view.emplace(calls, a, &*known->clips);
            }
            calls.run();
            if (!known->role) {
                const std::optional<quint32> read = calls.uintOf(role);
                if (!read)
                    return out;
                known->role = AtspiRole(*read);
            }
            if (*known->role == ATSPI_ROLE_PASSWORD_TEXT)
                return out;
            if (asUnits) {
                const std::optional<QString> read = calls.stringOf(piece);
                if (read && read->size() == range.length)
                    out.text = *read;
                if (!qt && (!out.text || std::any_of(read->cbegin(), read->cend(), [](QChar c) {
                        return c.isSurrogate();
                    })))
                    known->unitsAreCharacters = false;
            } else if (range.location + range.length <= whole->size()) {
                out.text = whole->mid(range.location, range.length);
            }
            if (const std::optional<QRect> r = calls.boxOf(box); r && r->width() > 0 && r->height() > 0)
                out.bounds = QRectF(*r);
            if (view)
                out.view = view->view(calls, ownFrameBoundsView(*known->role, view->clips));
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::scrollIntoView(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0)
        co_return false;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [a, qt, range, element]() -> bool {
                              AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(a);
                              if (!text)
                                  return false;
                              bool ok = false;
                              if (const auto r = toolkitRange(text, range, qt)) {
                                  Error err;
                                  ok = atspilibrary::functions().atspi_text_scroll_substring_to(
                                           text, r->first, r->second, ATSPI_SCROLL_ANYWHERE, &err)
                                      && !err;
                              }
                              gobjectlibrary::functions().g_object_unref(text);
                              return ok;
                          },
                          {}};
    co_return co_await call;
}
