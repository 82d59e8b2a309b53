#include "Lectorine/interface/SelectionCopy.h"

#include "Lectorine/interface/core/ScreenWords.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/SchedulerSleep.h"
#include "platform/desktop/KeySender.h"
#include "platform/desktop/Pasteboard.h"

SelectionCopy::SelectionCopy(Pasteboard &pasteboard, KeySender &keys, Scheduler &scheduler, Sources sources,
                             Hooks hooks)
    : m_pasteboard(pasteboard), m_keys(keys), m_scheduler(scheduler), m_sources(std::move(sources)),
      m_hooks(std::move(hooks))
{}

QCoro::Task<std::optional<QString>> SelectionCopy::copy(qint64 pid, QString role)
{
    m_keySent = false;
    if (role == QLatin1String("terminal"))
        co_return std::nullopt;
    // X11 cannot address one process: the key goes to the window in front.
    const auto inFront = [this, pid] {
        const std::optional<RunningApplication> front = m_sources.frontmost.frontmost();
        return front && front->pid == pid && !(m_sources.isTerminal && m_sources.isTerminal(*front));
    };
    if (!inFront())
        co_return std::nullopt;
    // Ctrl+C with the shortcut's Alt or Super still held would be another
    // shortcut (the key sender lets go of what is left after the last look).
    for (int i = 1; i < kModifierLooks && m_keys.modifierHeld(); ++i)
        co_await SchedulerSleep{m_scheduler, kModifierLookMs, &m_context};
    if (!inFront())
        co_return std::nullopt;

    // What the user had on the clipboard, every format of it.
    PasteboardContent saved;
    saved.text = m_pasteboard.plainText();
    saved.imagePng = m_pasteboard.imagePng().value_or(QByteArray());
    saved.urls = m_pasteboard.urls();
    for (const QString &format : m_pasteboard.formats()) {
        // The text, the image and the URLs are written back as such.
        if (format.startsWith(QLatin1String("text/plain")) || format.startsWith(QLatin1String("image/"))
            || format == QLatin1String("text/uri-list"))
            continue;
        const QByteArray bytes = m_pasteboard.data(format);
        if (!bytes.isEmpty())
            saved.data.insert(format, bytes);
    }
    const quint64 before = m_pasteboard.changeCount();
    if (m_hooks.conceal)
        m_hooks.conceal();
    if (!m_keys.press(KeySender::Key::Copy)) {
        verboseLog(QStringLiteral("[SelectionCopy] the copy key could not be sent"));
        if (m_hooks.reveal)
            m_hooks.reveal();
        co_return std::nullopt;
    }
    m_keySent = true;
    for (int i = 0; i < kPolls && m_pasteboard.changeCount() == before; ++i)
        co_await SchedulerSleep{m_scheduler, kPollMs, &m_context};
    const quint64 changes = m_pasteboard.changeCount() - before;
    std::optional<QString> text;
    if (changes == 1) {
        // The copy was the one change: its text, and the user's clipboard back.
        text = m_pasteboard.plainText();
        m_pasteboard.write(saved);
    } else if (changes == 0) {
        verboseLog(QStringLiteral("[SelectionCopy] the application copied nothing within %1 ms").arg(kPolls * kPollMs));
    } else if (changes > 1) {
        verboseLog(
            QStringLiteral("[SelectionCopy] the clipboard changed %1 times meanwhile: left as it is").arg(changes));
    }
    if (m_hooks.reveal)
        m_hooks.reveal();
    if (!text || screenwords::isBlank(*text))
        co_return std::nullopt;
    co_return text;
}
