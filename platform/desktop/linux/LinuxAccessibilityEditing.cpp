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
#include "platform/desktop/SelectedTextWalk.h"

#include <algorithm>
#include <vector>

// Writing into an element (inserting text, selecting, focusing it) and
// reading its selected text and ranges of its text.

using namespace atspiaccess;

QCoro::Task<bool> LinuxAccessibility::replaceSelection(ElementRef element, QString inserted)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{
        m_worker,
        &m_home,
        [a, qt, inserted, element]() -> bool {
            // Where the selection or the caret is now: one exchange.
            atspifield::Calls where(1000);
            const int count = where.method(a, atspifield::kTextInterface, "GetNSelections");
            const int first = where.method(a, atspifield::kTextInterface, "GetSelection", 0);
            const int caret = where.property(a, atspifield::kTextInterface, "CaretOffset");
            const int countBefore = where.property(a, atspifield::kTextInterface, "CharacterCount");
            where.run();
            gint start = -1, end = -1;
            const std::optional<std::pair<qint32, qint32>> selection = where.intOf(count).value_or(0) > 0
                ? where.pairOf(first)
                : std::nullopt;
            if (selection) {
                start = std::min(selection->first, selection->second);
                end = std::max(selection->first, selection->second);
            } else {
                start = end = where.intOf(caret).value_or(-1);
            }
            if (start < 0)
                return false;
            // The selection goes first, and the text only once it has gone.
            if (end > start) {
                atspifield::Calls removal(1000);
                const int removed = removal.deleteText(a, start, end);
                removal.run();
                if (!removal.boolOf(removed).value_or(false))
                    return false;
            }
            const QByteArray utf8 = inserted.toUtf8();
            // The length of the text handed over: Qt takes it in
            // UTF-16 units (and pads a longer one), the toolkits
            // behind ATK (GTK, LibreOffice, Chromium) and GTK 4 take
            // it in bytes of UTF-8, as ATK's insert_text does.
            const gint length = qt ? gint(inserted.size()) : gint(utf8.size());
            // What the toolkit's offsets count of the text: one for
            // each UTF-16 unit in Qt, for each character elsewhere.
            const gint span = qt ? gint(inserted.size()) : gint(inserted.toUcs4().size());
            atspifield::Calls insertion(1000);
            const int done = insertion.insertText(a, start, utf8, length);
            insertion.run();
            if (!insertion.boolOf(done).value_or(false))
                return false;
            // What landed is read back at once: a toolkit that took
            // less than it was given (or something else) has it
            // taken out again, and the text goes by the keyboard.
            const std::optional<qint32> before = where.intOf(countBefore);
            if (!before)
                return true;
            atspifield::Calls check(1000);
            const int countAfter = check.property(a, atspifield::kTextInterface, "CharacterCount");
            const int landed = check.method(a, atspifield::kTextInterface, "GetText", start, start + span);
            const int caretAfter = check.property(a, atspifield::kTextInterface, "CaretOffset");
            check.run();
            const std::optional<qint32> after = check.intOf(countAfter);
            const std::optional<QString> text = check.stringOf(landed);
            if (!after || !text)
                return true;
            const qint32 added = *after - (*before - (end - start));
            // Not applied yet (a toolkit that applies it later):
            // the verification that follows decides.
            if (added == 0)
                return true;
            if (added == span && *text == inserted) {
                // The caret stands after the text, as after typing it: a
                // toolkit that keeps it where it was (Scintilla leaves it
                // before the text) has it moved there, so the next take and
                // the user's next keys follow the text.
                const std::optional<qint32> caretNow = check.intOf(caretAfter);
                if (caretNow && *caretNow != start + span) {
                    if (AtspiText *t = atspilibrary::functions().atspi_accessible_get_text_iface(a)) {
                        Error err;
                        atspilibrary::functions().atspi_text_set_caret_offset(t, start + span, &err);
                        gobjectlibrary::functions().g_object_unref(t);
                    }
                }
                return true;
            }
            // Only what this call added is taken out: less than the
            // text, or the text with more after it.
            const bool cut = added > 0 && added < span && inserted.startsWith(text->left(added));
            const bool padded = added > span && *text == inserted;
            if (cut || padded) {
                atspifield::Calls undo(1000);
                undo.deleteText(a, start, start + added);
                undo.run();
            }
            return false;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::setSelection(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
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
                              const QString value = textOf(text, &ok);
                              if (ok) {
                                  Error err;
                                  const gint start = gint(fromUtf16(value, range.location, qt));
                                  const gint end = gint(fromUtf16(value, range.location + range.length, qt));
                                  ok = range.length == 0
                                      ? atspilibrary::functions().atspi_text_set_caret_offset(text, start, &err)
                                      : atspilibrary::functions().atspi_text_set_selection(text, 0, start, end, &err);
                                  ok = ok && !err;
                              }
                              gobjectlibrary::functions().g_object_unref(text);
                              return ok;
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<bool> LinuxAccessibility::focus(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return false;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<bool> call{m_worker,
                          &m_home,
                          [a, element]() -> bool {
                              AtspiComponent *c = atspilibrary::functions().atspi_accessible_get_component_iface(a);
                              if (!c)
                                  return false;
                              Error err;
                              const bool ok = atspilibrary::functions().atspi_component_grab_focus(c, &err) && !err;
                              gobjectlibrary::functions().g_object_unref(c);
                              return ok;
                          },
                          {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> LinuxAccessibility::selectedText(ElementRef element)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return std::nullopt;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QString>> call{
        m_worker,
        &m_home,
        [a, element]() -> std::optional<QString> {
            // The first selection of an element's text, or none.
            auto selectionOf = [](AtspiAccessible *acc) -> std::optional<QString> {
                AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(acc);
                if (!text)
                    return std::nullopt;
                std::optional<QString> out;
                Error err;
                if (atspilibrary::functions().atspi_text_get_n_selections(text, &err) > 0 && !err) {
                    if (AtspiRange *r = atspilibrary::functions().atspi_text_get_selection(text, 0, &err)) {
                        const QString s = takeString(
                            atspilibrary::functions().atspi_text_get_text(text, r->start_offset, r->end_offset, &err));
                        if (!err)
                            out = s;
                        g_free(r);
                    }
                }
                gobjectlibrary::functions().g_object_unref(text);
                return out;
            };
            // The ancestors read on the way up, released at the end.
            std::vector<AtspiAccessible *> held;
            const std::optional<QString> out = selectedtextwalk::find(
                a, selectionOf,
                [](AtspiAccessible *acc) {
                    Error err;
                    return atspilibrary::functions().atspi_accessible_get_role(acc, &err) == ATSPI_ROLE_DOCUMENT_WEB
                        && !err;
                },
                [&held](AtspiAccessible *acc) -> std::optional<AtspiAccessible *> {
                    Error err;
                    AtspiAccessible *parent = atspilibrary::functions().atspi_accessible_get_parent(acc, &err);
                    if (!parent)
                        return std::nullopt;
                    held.push_back(parent);
                    if (err)
                        return std::nullopt;
                    return parent;
                });
            for (AtspiAccessible *p : held)
                gobjectlibrary::functions().g_object_unref(p);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QString>> LinuxAccessibility::textIn(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length < 0)
        co_return std::nullopt;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QString>> call{
        m_worker,
        &m_home,
        [a, qt, range, element]() -> std::optional<QString> {
            // A password field's text is never read.
            Error err;
            if (atspilibrary::functions().atspi_accessible_get_role(a, &err) == ATSPI_ROLE_PASSWORD_TEXT || err)
                return std::nullopt;
            AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(a);
            if (!text)
                return std::nullopt;
            std::optional<QString> out;
            if (const auto r = toolkitRange(text, range, qt)) {
                Error readErr;
                const QString piece = takeString(
                    atspilibrary::functions().atspi_text_get_text(text, r->first, r->second, &readErr));
                if (!readErr && piece.size() == range.length)
                    out = piece;
            }
            gobjectlibrary::functions().g_object_unref(text);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<std::optional<QRectF>> LinuxAccessibility::textBounds(ElementRef element, TextRange range)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a || range.location < 0 || range.length <= 0)
        co_return std::nullopt;
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<QRectF>> call{
        m_worker,
        &m_home,
        [a, qt, range, element]() -> std::optional<QRectF> {
            AtspiText *text = atspilibrary::functions().atspi_accessible_get_text_iface(a);
            if (!text)
                return std::nullopt;
            std::optional<QRectF> out;
            if (const auto r = toolkitRange(text, range, qt)) {
                Error err;
                AtspiRect *box = atspilibrary::functions().atspi_text_get_range_extents(text, r->first, r->second,
                                                                                        ATSPI_COORD_TYPE_SCREEN, &err);
                if (!err)
                    out = rectOfAtspi(box);
                else if (box)
                    g_free(box);
            }
            gobjectlibrary::functions().g_object_unref(text);
            return out;
        },
        {}};
    co_return co_await call;
}
