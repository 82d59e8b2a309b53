#include "platform/desktop/memory/SimulatedDesktop.h"

#include "platform/Clock.h"

#include <functional>

namespace {
// A field's write as it behaves: at once, never, or after its delay.
void writeAs(SimulatedDesktop::Behaviour how, qint64 delayMs, Scheduler *scheduler, std::function<void()> write)
{
    switch (how) {
    case SimulatedDesktop::Behaviour::Apply:
        write();
        break;
    case SimulatedDesktop::Behaviour::Ignore:
        break;
    case SimulatedDesktop::Behaviour::Delay:
        if (scheduler)
            scheduler->schedule(delayMs, nullptr, std::move(write));
        break;
    }
}
} // namespace

SimulatedDesktop::SimulatedDesktop(Scheduler *scheduler) : m_scheduler(scheduler) {}

int SimulatedDesktop::addField(const Field &field)
{
    const int id = m_nextId++;
    m_fields.insert(id, field);
    return id;
}

void SimulatedDesktop::removeField(int id)
{
    m_fields.remove(id);
    for (auto it = m_focus.begin(); it != m_focus.end(); ++it)
        if (it.value() == id)
            it.value() = 0;
}

const SimulatedDesktop::Field *SimulatedDesktop::findField(int id) const
{
    auto it = m_fields.constFind(id);
    return it == m_fields.constEnd() ? nullptr : &it.value();
}

void SimulatedDesktop::focusField(int id, bool front)
{
    const Field *f = findField(id);
    if (!f)
        return;
    m_focus[f->pid] = id;
    if (front)
        m_apps.setFrontmost(f->pid);
}

void SimulatedDesktop::focusNothing(qint64 pid)
{
    m_focus[pid] = 0;
}

std::optional<int> SimulatedDesktop::focusedField(qint64 pid) const
{
    const int id = m_focus.value(pid, 0);
    if (id == 0 || !m_fields.contains(id))
        return std::nullopt;
    return id;
}

void SimulatedDesktop::insertInto(int id, const QString &written)
{
    auto it = m_fields.find(id);
    if (it == m_fields.end())
        return;
    Field &f = it.value();
    const QString text = f.rewrite ? f.rewrite(written) : written;
    const qint64 loc = qBound<qint64>(0, f.selection.location, f.value.size());
    const qint64 len = qBound<qint64>(0, f.selection.length, f.value.size() - loc);
    f.value.replace(int(loc), int(len), text);
    inserted << text;
    f.selection = {loc + text.size(), 0};
}

bool SimulatedDesktop::writeSelection(int id, const QString &text)
{
    auto it = m_fields.find(id);
    if (it == m_fields.end() || !it->selectionWritable || !m_apps.isRunning(it->pid))
        return false;
    writeAs(it->writes, it->delayMs, m_scheduler, [this, id, text] { insertInto(id, text); });
    return !it->writesAnswerFailure;
}

bool SimulatedDesktop::setSelection(int id, TextRange range)
{
    auto it = m_fields.find(id);
    if (it == m_fields.end())
        return false;
    it->selection = range;
    return true;
}

void SimulatedDesktop::pressKey(const QString &name)
{
    const auto front = m_apps.frontmost();
    const qint64 pid = front ? front->pid : 0;
    keys << QStringLiteral("%1@%2").arg(name).arg(pid);
    const std::optional<int> id = pid ? focusedField(pid) : std::nullopt;
    if (!id)
        return;
    Field &f = m_fields[*id];
    if (name == QLatin1String("ctrl+v") || name == QLatin1String("ctrl+shift+v")) {
        if (f.pasteKeyAfterMs > 0 && m_scheduler)
            m_scheduler->schedule(f.pasteKeyAfterMs, nullptr, [this, i = *id, pid] {
                if (m_fields.contains(i))
                    paste(i, pid);
            });
        else
            paste(*id, pid);
    } else if (name == QLatin1String("ctrl+c")) {
        if (!f.copies || f.secure || f.selection.length <= 0)
            return;
        ClipboardWrite copied;
        copied.text = f.value.mid(int(f.selection.location), int(f.selection.length));
        writeClipboard(copied);
    } else if (name == QLatin1String("return")) {
        submissions << Submission{pid, *id, f.value};
    } else if (name == QLatin1String("tab")) {
        insertInto(*id, QStringLiteral("\t"));
    }
}

void SimulatedDesktop::paste(int id, qint64 pid)
{
    Field &f = m_fields[id];
    if (!m_hasClipboard)
        return;
    if (f.ignoredPastes > 0) {
        --f.ignoredPastes;
        return;
    }
    // The application asks the clipboard's owner first; a refusal gives it
    // nothing to paste.
    const QStringList asks = f.asksOnPaste.value_or(
        f.pastes == Behaviour::Ignore ? QStringList() : QStringList{QStringLiteral("UTF8_STRING")});
    bool got = false;
    for (const QString &target : asks)
        got = askClipboard(pid, target) || got;
    if (!got)
        return;
    // The clipboard of this instant.
    const QString text = f.trimsPastes ? m_clipboard.text.trimmed() : m_clipboard.text;
    writeAs(f.pastes, f.delayMs, m_scheduler, [this, id, text] { insertInto(id, text); });
}

void SimulatedDesktop::typeText(const QString &text)
{
    const auto front = m_apps.frontmost();
    typeText(text, front ? front->pid : 0);
}

void SimulatedDesktop::typeText(const QString &text, qint64 pid)
{
    keys << QStringLiteral("type:%1@%2").arg(text).arg(pid);
    const std::optional<int> id = pid ? focusedField(pid) : std::nullopt;
    if (!id)
        return;
    Field &f = m_fields[*id];
    const qint64 caret = f.selection.location;
    if (f.typedEndSpaceUnbroken && caret > 0 && caret <= f.value.size() && f.value.at(caret - 1) == QChar(0x00A0)
        && !text.isEmpty() && !text.front().isSpace())
        f.value[caret - 1] = QLatin1Char(' ');
    insertInto(*id, text);
    if (f.typedEndSpaceUnbroken && text.endsWith(QLatin1Char(' ')) && f.selection.location == f.value.size())
        f.value.back() = QChar(0x00A0);
}

void SimulatedDesktop::writeClipboard(const ClipboardWrite &write)
{
    m_clipboard = write;
    m_hasClipboard = true;
    ++m_clipboardChanges;
    clipboardWrites << write;
    if (!write.ours || !m_scheduler)
        return;
    for (const qint64 manager : std::as_const(clipboardManagers))
        m_scheduler->schedule(1, nullptr, [this, manager] {
            askClipboard(manager, QStringLiteral("TARGETS"));
            if (askClipboard(manager, QStringLiteral("UTF8_STRING")) && clipboardManagersTakeOver)
                replaceClipboardByUser(QString(m_clipboard.text));
        });
}

bool SimulatedDesktop::askClipboard(qint64 pid, const QString &target)
{
    // Another application's clipboard: it answers, not this program.
    if (!m_hasClipboard || !m_clipboard.ours)
        return m_hasClipboard && isTextTarget(target);
    PasteRequests::Request request;
    request.requestor = quint64(pid) << 16;
    request.pid = pid;
    request.target = target;
    request.text = isTextTarget(target);
    request.refused = request.text && textRefusedUntilMs.contains(pid);
    clipboardRequests << request;
    return request.text && !request.refused && m_clipboard.hasText;
}

std::optional<QString> SimulatedDesktop::clipboardText() const
{
    if (!m_hasClipboard || !m_clipboard.hasText)
        return std::nullopt;
    return m_clipboard.text;
}

void SimulatedDesktop::replaceClipboardByUser(const QString &text)
{
    m_clipboard = ClipboardWrite{};
    m_clipboard.text = text;
    m_hasClipboard = true;
    ++m_clipboardChanges;
}

void SimulatedDesktop::reset()
{
    m_apps.reset();
    m_tree.clear();
    m_fields.clear();
    m_focus.clear();
    m_nextId = 1;
    m_clipboard = {};
    m_hasClipboard = false;
    inserted.clear();
    keys.clear();
    submissions.clear();
    clipboardWrites.clear();
    trusted = true;
    treeRequests = 0;
}
