#include "platform/desktop/memory/MemoryAccessibility.h"

#include <QSet>

#include <algorithm>

#include "platform/SchedulerSleep.h"
#include "platform/desktop/SelectedTextWalk.h"

#include "platform/desktop/memory/SimulatedDesktop.h"

namespace {
struct SimElement : AccessibleElement {
    SimElement(bool w, qint64 i) : window(w), id(i) {}
    bool window;
    qint64 id; // field id, or the window number
    bool sameAs(const AccessibleElement &other) const override
    {
        auto *o = dynamic_cast<const SimElement *>(&other);
        return o && o->window == window && o->id == id;
    }
};
ElementRef windowElement(qint64 pid, int window)
{
    return std::make_shared<SimElement>(true, pid * 1000 + window);
}
} // namespace

ElementRef MemoryAccessibility::fieldElement(int id)
{
    return std::make_shared<SimElement>(false, id);
}

int MemoryAccessibility::fieldOf(const ElementRef &element)
{
    auto *e = dynamic_cast<const SimElement *>(element.get());
    return e && !e->window ? int(e->id) : 0;
}

bool MemoryAccessibility::isTrusted() const
{
    return m_desktop.trusted;
}

int MemoryAccessibility::requestTree(qint64)
{
    ++m_desktop.treeRequests;
    return 0;
}

QCoro::Task<bool> MemoryAccessibility::exposesApplication(qint64 pid)
{
    co_return m_desktop.trusted &&m_desktop.applications().isRunning(pid) && !m_desktop.inaccessible.contains(pid);
}

QCoro::Task<std::optional<FocusedElement>> MemoryAccessibility::focusedElement(qint64 pid, int)
{
    ++m_focusedElementReads;
    if (const qint64 delay = m_desktop.slowFocus.value(pid); delay > 0 && m_desktop.scheduler())
        co_await SchedulerSleep{*m_desktop.scheduler(), delay};
    if (!m_desktop.trusted || !m_desktop.applications().isRunning(pid) || m_desktop.inaccessible.contains(pid))
        co_return std::nullopt;
    const std::optional<int> id = m_desktop.focusedField(pid);
    if (!id)
        co_return std::nullopt;
    co_return FocusedElement{fieldElement(*id), windowElement(pid, m_desktop.field(*id).window)};
}

QCoro::Task<std::optional<FocusedElement>> MemoryAccessibility::focusedTextField(qint64 pid, int)
{
    if (!m_desktop.trusted || !m_desktop.applications().isRunning(pid) || m_desktop.inaccessible.contains(pid))
        co_return std::nullopt;
    const std::optional<int> focused = m_desktop.focusedField(pid);
    for (const int id : m_desktop.fieldIds()) {
        const SimulatedDesktop::Field &f = m_desktop.field(id);
        if (f.pid == pid && f.textRole && (f.saysFocused || id == focused))
            co_return FocusedElement{fieldElement(id), windowElement(pid, f.window)};
    }
    co_return std::nullopt;
}

QCoro::Task<ElementState> MemoryAccessibility::state(ElementRef element, ElementState::Detail detail, int)
{
    ElementState s;
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    if (!m_desktop.trusted || !f || !m_desktop.applications().isRunning(f->pid)
        || m_desktop.inaccessible.contains(f->pid))
        co_return s;
    s.exists = true;
    s.pid = f->pid;
    s.role = f->role;
    s.secure = f->secure;
    s.textRole = f->textRole;
    s.selectionWritable = f->selectionWritable;
    s.enabled = f->enabled;
    s.inWebContent = f->inWebContent;
    s.focused = f->saysFocused || m_desktop.focusedField(f->pid) == fieldOf(element);
    if (f->readable) {
        s.value = f->value;
        s.selection = f->selection;
    }
    if (detail == ElementState::Detail::Full) {
        s.window = windowElement(f->pid, f->window);
        s.roleDescription = f->roleDescription;
        s.label = f->label;
        s.placeholder = f->placeholder;
        s.help = f->help;
        s.identifier = f->identifier;
    }
    co_return s;
}

QCoro::Task<bool> MemoryAccessibility::replaceSelection(ElementRef element, QString text)
{
    co_return m_desktop.trusted &&m_desktop.writeSelection(fieldOf(element), text);
}

QCoro::Task<bool> MemoryAccessibility::setSelection(ElementRef element, TextRange range)
{
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    co_return m_desktop.trusted &&f && f->selectionSettable &&m_desktop.setSelection(fieldOf(element), range);
}

QCoro::Task<bool> MemoryAccessibility::focus(ElementRef element)
{
    const int id = fieldOf(element);
    if (!m_desktop.trusted || !m_desktop.hasField(id))
        co_return false;
    m_desktop.focusField(id, false);
    co_return true;
}

QCoro::Task<std::optional<QString>> MemoryAccessibility::selectedText(ElementRef element)
{
    const int id = fieldOf(element);
    if (!m_desktop.trusted || !m_desktop.findField(id))
        co_return std::nullopt;
    co_return selectedtextwalk::find(
        id,
        [this](int e) -> std::optional<QString> {
            const SimulatedDesktop::Field *f = m_desktop.findField(e);
            if (!f || !f->readable)
                return std::nullopt;
            return f->value.mid(int(f->selection.location), int(f->selection.length));
        },
        [this](int e) {
            const SimulatedDesktop::Field *f = m_desktop.findField(e);
            return f && f->webDocument;
        },
        [this](int e) -> std::optional<int> {
            const SimulatedDesktop::Field *f = m_desktop.findField(e);
            if (!f || !m_desktop.findField(f->parent))
                return std::nullopt;
            return f->parent;
        });
}

QCoro::Task<std::optional<QString>> MemoryAccessibility::documentURL(ElementRef element)
{
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    if (!m_desktop.trusted || !f || f->pageURL.isEmpty())
        co_return std::nullopt;
    co_return f->pageURL;
}

bool MemoryAccessibility::readTree(const std::function<void(AccessibleTree &)> &walk)
{
    if (!m_desktop.trusted)
        return false;
    walk(m_desktop.tree());
    return true;
}

QCoro::Task<std::optional<QRectF>> MemoryAccessibility::textBounds(ElementRef element, TextRange range)
{
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    if (!m_desktop.trusted || !f || f->charWidth <= 0 || range.location < 0 || range.length <= 0
        || range.location + range.length > f->value.size())
        co_return std::nullopt;
    const qint64 line = f->lineChars > 0 ? range.location / f->lineChars : 0;
    const qint64 column = f->lineChars > 0 ? range.location % f->lineChars : range.location;
    co_return QRectF(f->frame.x() + f->padding + double(column) * f->charWidth,
                     f->frame.y() + f->padding + double(line) * f->lineHeight - f->scrolled,
                     double(range.length) * f->charWidth, f->lineHeight);
}

QCoro::Task<std::optional<QRectF>> MemoryAccessibility::visibleArea(ElementRef element)
{
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    if (!m_desktop.trusted || !f || f->frame.isEmpty())
        co_return std::nullopt;
    co_return f->frame;
}

QCoro::Task<bool> MemoryAccessibility::scrollIntoView(ElementRef element, TextRange range)
{
    const int id = fieldOf(element);
    if (!m_desktop.trusted || !m_desktop.findField(id) || m_desktop.field(id).charWidth <= 0)
        co_return false;
    SimulatedDesktop::Field &f = m_desktop.field(id);
    const qint64 line = f.lineChars > 0 ? range.location / f.lineChars : 0;
    f.scrolled = std::max(0.0, double(line) * f.lineHeight - f.frame.height() / 4);
    ++f.scrollRequests;
    co_return true;
}

QCoro::Task<bool> MemoryAccessibility::isPlainText(ElementRef element)
{
    static const QStringList interactive{QStringLiteral("link"),          QStringLiteral("push button"),
                                         QStringLiteral("check box"),     QStringLiteral("radio button"),
                                         QStringLiteral("combo box"),     QStringLiteral("entry"),
                                         QStringLiteral("password text"), QStringLiteral("slider"),
                                         QStringLiteral("page tab"),      QStringLiteral("menu item")};
    int id = fieldOf(element);
    for (int depth = 0; depth < 60 && m_desktop.trusted; ++depth) {
        const SimulatedDesktop::Field *f = m_desktop.findField(id);
        if (!f)
            co_return false;
        if (f->webDocument)
            co_return true;
        if (interactive.contains(f->role) || f->selectionWritable)
            co_return false;
        id = f->parent;
    }
    co_return false;
}

QCoro::Task<ElementRef> MemoryAccessibility::webDocumentOf(ElementRef element)
{
    int id = fieldOf(element);
    for (int depth = 0; depth < 64 && m_desktop.trusted; ++depth) {
        const SimulatedDesktop::Field *f = m_desktop.findField(id);
        if (!f)
            break;
        if (f->webDocument)
            co_return fieldElement(id);
        id = f->parent;
    }
    co_return ElementRef();
}

QCoro::Task<QList<Accessibility::PageText>> MemoryAccessibility::pageTextsHolding(ElementRef page, QString needle,
                                                                                  int limit)
{
    QList<PageText> out;
    const int pageId = fieldOf(page);
    const SimulatedDesktop::Field *document = m_desktop.findField(pageId);
    if (!m_desktop.trusted || !document || !document->webDocument)
        co_return out;
    ++m_desktop.pageSearches;
    if (m_desktop.onPageRead)
        m_desktop.onPageRead();
    auto under = [this, pageId](int id) {
        const SimulatedDesktop::Field *f = m_desktop.findField(id);
        for (int depth = 0; f && depth < 64; ++depth) {
            if (f->parent == pageId)
                return true;
            f = m_desktop.findField(f->parent);
        }
        return false;
    };
    const QList<int> ids = m_desktop.fieldIds();
    QSet<int> containers;
    for (const int id : ids)
        containers.insert(m_desktop.findField(id)->parent);
    for (const int id : ids) {
        if (out.size() >= limit)
            break;
        const SimulatedDesktop::Field *f = m_desktop.findField(id);
        if (containers.contains(id) || !f->readable || !under(id) || !f->value.contains(needle))
            continue;
        out.append(PageText{fieldElement(id), f->value});
    }
    co_return out;
}

QCoro::Task<QList<Accessibility::EnclosingText>> MemoryAccessibility::enclosingTexts(ElementRef element, int levels,
                                                                                     qint64 maxUnits)
{
    QList<EnclosingText> out;
    const SimulatedDesktop::Field *f = m_desktop.findField(fieldOf(element));
    if (!m_desktop.trusted || !f)
        co_return out;
    if (m_desktop.onPageRead)
        m_desktop.onPageRead();
    qint64 offset = 0;
    for (int level = 0; level < levels; ++level) {
        offset += f->offsetInParent;
        const SimulatedDesktop::Field *parent = m_desktop.findField(f->parent);
        if (!parent || parent->webDocument || !parent->readable || parent->value.size() >= maxUnits)
            break;
        out.append(EnclosingText{parent->value, offset});
        f = parent;
    }
    co_return out;
}
