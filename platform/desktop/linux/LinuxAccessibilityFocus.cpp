#include "platform/desktop/linux/LinuxAccessibility.h"

#include "platform/desktop/linux/AtspiLibrary.h"
#include "platform/linux/GObjectLibrary.h"

#include "platform/desktop/linux/AtspiElement.h"
#include "platform/desktop/linux/AtspiError.h"
#include "platform/desktop/linux/AtspiFieldCalls.h"
#include "platform/desktop/linux/AtspiFocusAnnouncements.h"
#include "platform/desktop/linux/AtspiFocusSearch.h"
#include "platform/desktop/linux/AtspiReads.h"
#include "platform/desktop/linux/AtspiWorkerCall.h"
#include "platform/desktop/linux/LinuxAccessibilityWorker.h"

#include <algorithm>
#include <optional>

// Reading the focused element of an application and the state of an element.

using namespace atspiaccess;

QCoro::Task<std::optional<FocusedElement>> LinuxAccessibility::focusedElement(qint64 pid, int)
{
    if (!m_trusted.load())
        co_return std::nullopt;
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<FocusedElement>> call{
        m_worker,
        &m_home,
        [w, pid]() -> std::optional<FocusedElement> {
            AtspiAccessible *app = applicationOf(*w, pid);
            if (!app)
                return std::nullopt;
            if (!w->qtApps.contains(pid))
                w->qtApps.insert(pid, isQtToolkit(app));
            const bool qt = w->qtApps.value(pid);
            AtspiAccessible *window = nullptr;
            AtspiAccessible *focused = nullptr;
            // The cheap path: the element focused last time still is (and so
            // is its window), and no other element has taken the keys since.
            if (AtspiAccessible *last = w->lastFocus.value(pid)) {
                AtspiAccessible *newer = announcedFocus(*w, app);
                const bool overtaken = newer && !sameObject(newer, last) && hasState(newer, ATSPI_STATE_FOCUSED);
                if (!overtaken && hasState(last, ATSPI_STATE_FOCUSED)) {
                    focused = last;
                    gobjectlibrary::ref(focused);
                    window = w->lastWindow.value(pid);
                    if (window)
                        gobjectlibrary::ref(window);
                } else {
                    gobjectlibrary::functions().g_object_unref(last);
                    w->lastFocus.remove(pid);
                    if (AtspiAccessible *lw = w->lastWindow.take(pid))
                        gobjectlibrary::functions().g_object_unref(lw);
                }
            }
            if (!focused) {
                window = activeWindowOf(app);
                focused = keyboardFocusIn(*w, app, window);
                if (focused) {
                    gobjectlibrary::ref(focused);
                    w->lastFocus.insert(pid, focused);
                    if (window) {
                        gobjectlibrary::ref(window);
                        w->lastWindow.insert(pid, window);
                    }
                }
            }
            std::optional<FocusedElement> out;
            if (focused) {
                Error err;
                if (atspilibrary::functions().atspi_accessible_get_process_id(focused, &err) == guint(pid) && !err)
                    out = FocusedElement{std::make_shared<AtspiElement>(focused, qt),
                                         window ? std::make_shared<AtspiElement>(window, qt) : ElementRef()};
                gobjectlibrary::functions().g_object_unref(focused);
            }
            if (window)
                gobjectlibrary::functions().g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}

QCoro::Task<std::optional<FocusedElement>> LinuxAccessibility::focusedTextField(qint64 pid, int)
{
    if (!m_trusted.load())
        co_return std::nullopt;
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<std::optional<FocusedElement>> call{
        m_worker,
        &m_home,
        [w, pid]() -> std::optional<FocusedElement> {
            AtspiAccessible *app = applicationOf(*w, pid);
            if (!app)
                return std::nullopt;
            const bool qt = w->qtApps.contains(pid) ? w->qtApps.value(pid) : isQtToolkit(app);
            AtspiAccessible *window = activeWindowOf(app);
            if (!window)
                return std::nullopt;
            std::optional<FocusedElement> out;
            if (AtspiAccessible *field = findFocusedTextField(window)) {
                Error err;
                if (atspilibrary::functions().atspi_accessible_get_process_id(field, &err) == guint(pid) && !err)
                    out = FocusedElement{std::make_shared<AtspiElement>(field, qt),
                                         std::make_shared<AtspiElement>(window, qt)};
                gobjectlibrary::functions().g_object_unref(field);
            }
            gobjectlibrary::functions().g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}

// The text part of an element's state, from one exchange's reading.
ElementState stateOfReading(const atspifield::FieldReading &r, bool qt)
{
    ElementState s;
    if (!r.exists)
        return s;
    s.exists = true;
    s.role = takeString(atspilibrary::functions().atspi_role_get_name(r.role));
    s.secure = r.role == ATSPI_ROLE_PASSWORD_TEXT;
    // Also any other element whose text the user edits: a web page's rich
    // text (Chromium shows one as a "section" that is editable and has the
    // text but offers no editable-text calls; it takes the paste keys). A
    // terminal's screen is no field.
    s.textRole = r.role == ATSPI_ROLE_TEXT || r.role == ATSPI_ROLE_ENTRY || r.role == ATSPI_ROLE_PASSWORD_TEXT
        || r.role == ATSPI_ROLE_COMBO_BOX || r.role == ATSPI_ROLE_PARAGRAPH
        || (r.editable && r.hasText && r.role != ATSPI_ROLE_TERMINAL);
    s.enabled = r.enabled;
    s.focused = r.focused;
    s.selectionWritable = r.hasEditableText && r.editable;
    // A password field's text is never kept.
    if (!r.hasText || !r.text || s.secure)
        return s;
    const QString &value = *r.text;
    s.value = value;
    if (r.selection) {
        const qint64 start = toUtf16(value, std::min(r.selection->first, r.selection->second), qt);
        const qint64 end = toUtf16(value, std::max(r.selection->first, r.selection->second), qt);
        s.selection = TextRange{start, end - start};
    } else if (r.caret && *r.caret >= 0) {
        s.selection = TextRange{toUtf16(value, *r.caret, qt), 0};
    }
    return s;
}

// The element's description and place, for a full reading (one round trip
// each).
void readFullDetail(AtspiAccessible *a, bool qt, ElementState &s)
{
    Error err;
    s.pid = atspilibrary::functions().atspi_accessible_get_process_id(a, &err);
    // Inside a web document?
    Error perr;
    AtspiAccessible *cur = atspilibrary::functions().atspi_accessible_get_parent(a, &perr);
    for (int i = 0; cur && i < 63; ++i) {
        if (atspilibrary::functions().atspi_accessible_get_role(cur, &perr) == ATSPI_ROLE_DOCUMENT_WEB) {
            s.inWebContent = true;
            break;
        }
        AtspiAccessible *next = atspilibrary::functions().atspi_accessible_get_parent(cur, &perr);
        gobjectlibrary::functions().g_object_unref(cur);
        cur = next;
    }
    if (cur)
        gobjectlibrary::functions().g_object_unref(cur);
    if (AtspiAccessible *win = topWindowOf(a)) {
        s.window = std::make_shared<AtspiElement>(win, qt);
        gobjectlibrary::functions().g_object_unref(win);
    }
    s.roleDescription = takeString(atspilibrary::functions().atspi_accessible_get_localized_role_name(a, &err));
    s.label = takeString(atspilibrary::functions().atspi_accessible_get_name(a, &err));
    if (s.label.trimmed().isEmpty())
        s.label = takeString(atspilibrary::functions().atspi_accessible_get_description(a, &err));
    else
        s.help = takeString(atspilibrary::functions().atspi_accessible_get_description(a, &err));
    s.identifier = takeString(atspilibrary::functions().atspi_accessible_get_accessible_id(a, &err));
    if (GHashTable *attrs = atspilibrary::functions().atspi_accessible_get_attributes(a, &err)) {
        if (const char *p = static_cast<const char *>(g_hash_table_lookup(attrs, "placeholder-text")))
            s.placeholder = QString::fromUtf8(p);
        if (s.identifier.isEmpty())
            if (const char *id = static_cast<const char *>(g_hash_table_lookup(attrs, "id")))
                s.identifier = QString::fromUtf8(id);
        g_hash_table_unref(attrs);
    }
}

// One exchange: the element's state (its text part).
ElementState readTextState(AtspiAccessible *a, bool qt)
{
    atspifield::Calls calls(1000);
    const atspifield::FieldRead read(calls, a);
    calls.run();
    return stateOfReading(read.read(), qt);
}

QCoro::Task<ElementState> LinuxAccessibility::state(ElementRef element, ElementState::Detail detail, int)
{
    AtspiAccessible *a = accOf(element);
    if (!m_trusted.load() || !a)
        co_return ElementState{};
    const bool qt = qtOffsetsOf(element);
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<ElementState> call{m_worker,
                                  &m_home,
                                  [a, qt, detail, element]() -> ElementState {
                                      ElementState s = readTextState(a, qt);
                                      if (s.exists && detail == ElementState::Detail::Full)
                                          readFullDetail(a, qt, s);
                                      return s;
                                  },
                                  {}};
    co_return co_await call;
}

QCoro::Task<FocusedReading> LinuxAccessibility::readFocused(qint64 pid, ElementRef known, int)
{
    if (!m_trusted.load())
        co_return FocusedReading{};
    Worker *w = m_worker;
    // A named awaitable: GCC destroys temporaries of a co_await expression twice.
    WorkerCall<FocusedReading> call{
        m_worker,
        &m_home,
        [w, pid, known]() -> FocusedReading {
            FocusedReading out;
            auto isKnown = [&known](AtspiAccessible *a) {
                const auto *k = dynamic_cast<const AtspiElement *>(known.get());
                const AtspiObject *o = ATSPI_OBJECT(a);
                return k && o->app && o->path && k->bus == QString::fromUtf8(o->app->bus_name)
                    && k->path == QString::fromUtf8(o->path);
            };
            auto finish = [&](AtspiAccessible *focused, AtspiAccessible *window, const ElementState &text, bool qt) {
                out.exposed = true;
                out.focused = FocusedElement{std::make_shared<AtspiElement>(focused, qt),
                                             window ? std::make_shared<AtspiElement>(window, qt) : ElementRef()};
                out.state = text;
                if (!isKnown(focused) && Accessibility::wantsFullReading(text)) {
                    readFullDetail(focused, qt, out.state);
                    out.full = true;
                }
            };
            // The usual case: the element focused last time still is. Whether
            // it is, its text and selection, and that its application is still
            // the process's are asked together, in one exchange.
            AtspiAccessible *app = w->apps.value(pid);
            AtspiAccessible *last = w->lastFocus.value(pid);
            if (app && last && w->qtApps.contains(pid)) {
                const bool qt = w->qtApps.value(pid);
                atspifield::Calls calls(1000);
                const int appProcess = calls.processOf(app);
                const bool sameConnection = qstrcmp(ATSPI_OBJECT(app)->app ? ATSPI_OBJECT(app)->app->bus_name : "",
                                                    ATSPI_OBJECT(last)->app ? ATSPI_OBJECT(last)->app->bus_name : "")
                    == 0;
                const int lastProcess = sameConnection ? appProcess : calls.processOf(last);
                const atspifield::FieldRead read(calls, last);
                // Another element of the application took the keys since
                // (while this one may keep its focused state): read beside it.
                AtspiAccessible *newer = announcedFocus(*w, app);
                if (newer && sameObject(newer, last))
                    newer = nullptr;
                std::optional<atspifield::FieldRead> newerRead;
                if (newer)
                    newerRead.emplace(calls, newer);
                calls.run();
                const atspifield::FieldReading reading = read.read();
                const bool ours = calls.uintOf(appProcess) == quint32(pid) && calls.uintOf(lastProcess) == quint32(pid);
                if (newerRead && calls.uintOf(appProcess) == quint32(pid)) {
                    const atspifield::FieldReading newerReading = newerRead->read();
                    if (newerReading.exists && newerReading.focused.value_or(false)) {
                        gobjectlibrary::ref(newer);
                        gobjectlibrary::functions().g_object_unref(last);
                        w->lastFocus.insert(pid, newer);
                        // It may be in another of the application's windows.
                        if (AtspiAccessible *window = activeWindowOf(app)) {
                            if (AtspiAccessible *old = w->lastWindow.take(pid))
                                gobjectlibrary::functions().g_object_unref(old);
                            w->lastWindow.insert(pid, window);
                        }
                        finish(newer, w->lastWindow.value(pid), stateOfReading(newerReading, qt), qt);
                        return out;
                    }
                }
                if (ours && reading.exists && reading.focused.value_or(false)) {
                    finish(last, w->lastWindow.value(pid), stateOfReading(reading, qt), qt);
                    return out;
                }
                if (!reading.focused.value_or(false) || !ours) {
                    gobjectlibrary::functions().g_object_unref(last);
                    w->lastFocus.remove(pid);
                    if (AtspiAccessible *lw = w->lastWindow.take(pid))
                        gobjectlibrary::functions().g_object_unref(lw);
                }
            }
            // Otherwise the application is looked up (and checked) and its
            // active window searched for the focused element.
            if (atspifield::knownOffTheBus(pid))
                return out;
            app = applicationOf(*w, pid);
            atspifield::noteOffTheBus(pid, !app);
            if (!app)
                return out;
            out.exposed = true;
            if (!w->qtApps.contains(pid))
                w->qtApps.insert(pid, isQtToolkit(app));
            const bool qt = w->qtApps.value(pid);
            AtspiAccessible *window = activeWindowOf(app);
            AtspiAccessible *focused = keyboardFocusIn(*w, app, window);
            if (focused) {
                Error err;
                if (atspilibrary::functions().atspi_accessible_get_process_id(focused, &err) == guint(pid) && !err) {
                    if (AtspiAccessible *old = w->lastFocus.take(pid))
                        gobjectlibrary::functions().g_object_unref(old);
                    if (AtspiAccessible *old = w->lastWindow.take(pid))
                        gobjectlibrary::functions().g_object_unref(old);
                    gobjectlibrary::ref(focused);
                    w->lastFocus.insert(pid, focused);
                    if (window) {
                        gobjectlibrary::ref(window);
                        w->lastWindow.insert(pid, window);
                    }
                    finish(focused, window, readTextState(focused, qt), qt);
                }
                gobjectlibrary::functions().g_object_unref(focused);
            }
            if (window)
                gobjectlibrary::functions().g_object_unref(window);
            return out;
        },
        {}};
    co_return co_await call;
}
